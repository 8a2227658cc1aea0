// The walks every list of the store shares: the first record that matches,
// a copy of it or a not-found record, and removing the first match. They
// take no lock; callers hold the list's own.
#pragma once

#include <algorithm>
#include <iterator>

namespace account::lists {

// Matches a record by its `id`.
template <typename Id>
auto withId(Id id) {
    return [id](const auto& record) { return record.id == id; };
}

// A copy of the first record that matches, else `notFound`.
template <typename List, typename Match, typename Record = typename List::value_type>
Record copyOfFirst(const List& list, Match match, Record notFound = Record()) {
    const auto found = std::find_if(std::begin(list), std::end(list), match);
    return found != std::end(list) ? *found : notFound;
}

template <typename List, typename Match>
bool any(const List& list, Match match) {
    return std::any_of(std::begin(list), std::end(list), match);
}

// Removes the first record that matches; false when none does.
template <typename List, typename Match>
bool eraseFirst(List& list, Match match) {
    const auto found = std::find_if(list.begin(), list.end(), match);
    if (found == list.end()) {
        return false;
    }
    list.erase(found);
    return true;
}

// Overwrites the first record that matches, else appends.
template <typename List, typename Match, typename Record>
void replaceFirstOrAppend(List& list, Match match, Record&& record) {
    const auto found = std::find_if(list.begin(), list.end(), match);
    if (found != list.end()) {
        *found = std::forward<Record>(record);
    } else {
        list.push_back(std::forward<Record>(record));
    }
}

} // namespace account::lists
