// The tag scanner and the element lookups over raw reply text.
#include "app/onvif/ONVIFText.h"
#include "app/onvif/ONVIFUtil.h"

#include "engine/base/Log.h"

#include <cstddef>
#include <string_view>

namespace {

constexpr const char* kBlanks = " \t";

// The text between two positions of a scope, or "" when either is unknown.
std::string between(const std::string& xml, int64_t begin, int64_t end) {
    if (begin < 0 || end < begin || static_cast<size_t>(end) > xml.size()) {
        return "";
    }
    return xml.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

} // namespace

void stripSpaceHeadAndTail(std::string& text) {
    const size_t last = text.find_last_not_of(kBlanks);
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(kBlanks));
}

std::vector<NodeScope> getNodeScope(std::string xml, std::string name) {
    std::vector<NodeScope> result;
    NodeScope pending;
    size_t from = 0;
    for (;;) {
        const size_t lt = xml.find('<', from);
        if (lt == std::string::npos) {
            break;
        }
        const size_t gt = xml.find('>', lt);
        if (gt == std::string::npos) {
            break;
        }
        from = gt;
        // Only a space ends a name; a tab or line break does not. Every
        // search stays inside this tag, so the scan is linear in the text.
        const std::string_view tagText(xml.data() + lt, gt - lt);
        const size_t space = tagText.find(' ');
        const size_t nameEnd = space == std::string_view::npos ? gt : lt + space;
        size_t nameStart = lt + 1;
        const size_t colon = tagText.substr(0, nameEnd - lt).rfind(':');
        if (colon != std::string_view::npos) {
            nameStart = lt + colon + 1;
        } else if (nameStart < nameEnd && xml[nameStart] == '/') {
            ++nameStart; // the end tag of an unprefixed name
        }
        if (std::string_view(xml.data() + nameStart, nameEnd - nameStart) != name) {
            continue;
        }
        if (tagText.substr(0, nameEnd - lt + 1).find('/') == std::string_view::npos) {
            pending.startTagBegin = static_cast<int64_t>(lt);
            pending.startTagEnd = static_cast<int64_t>(gt + 1);
        } else {
            pending.endTagBegin = static_cast<int64_t>(lt);
            pending.endTagEnd = static_cast<int64_t>(gt + 1);
            result.push_back(pending);
            pending.clear();
        }
    }
    return result;
}

std::map<std::string, std::string> getAttrs(std::string tag) {
    std::map<std::string, std::string> result;
    size_t p = 0;
    for (;;) {
        const size_t s = tag.find(' ', p);
        if (s == std::string::npos) {
            break;
        }
        const size_t e = tag.find('=', s);
        if (e == std::string::npos) {
            break;
        }
        const size_t q1 = tag.find('"', e);
        if (q1 == std::string::npos) {
            break;
        }
        const size_t q2 = tag.find('"', q1 + 1);
        if (q2 == std::string::npos) {
            break;
        }
        std::string attributeName = tag.substr(s, e - s);
        std::string attributeValue = tag.substr(q1 + 1, q2 - q1 - 1);
        stripSpaceHeadAndTail(attributeName);
        stripSpaceHeadAndTail(attributeValue);
        result.emplace(attributeName, attributeValue); // the first of a name wins
        p = q2;
    }
    return result;
}

namespace onvif {

std::vector<ONVIFUtil::XMLElement> findElements(const std::string& xml, const std::string& name) {
    std::vector<ONVIFUtil::XMLElement> result;
    for (const NodeScope& scope : getNodeScope(xml, name)) {
        // An end tag without its start tag (nested elements of one name,
        // malformed text) has no text or attributes to read.
        if (scope.startTagBegin < 0) {
            continue;
        }
        ONVIFUtil::XMLElement element;
        element.name = name;
        const size_t child = xml.find('<', static_cast<size_t>(scope.startTagEnd));
        if (child == std::string::npos || static_cast<int64_t>(child) >= scope.endTagBegin) {
            std::string text = between(xml, scope.startTagEnd, scope.endTagBegin);
            stripSpaceHeadAndTail(text);
            element.value = decodeXmlEntities(text);
        }
        for (const auto& [attributeName, attributeValue] :
             getAttrs(between(xml, scope.startTagBegin, scope.startTagEnd))) {
            element.attributes.emplace(attributeName, decodeXmlEntities(attributeValue));
        }
        result.push_back(std::move(element));
    }
    return result;
}

} // namespace onvif

std::vector<ONVIFUtil::XMLElement> ONVIFUtil::getElementValueByName(std::string xml, std::string name) {
    tess::log("ONVIFUtil::getElementValueByName xml: %s name: %s", onvif::redactForLog(xml).c_str(), name.c_str());
    return onvif::findElements(xml, name);
}

std::vector<std::string> ONVIFUtil::getElementValueByPath(std::string xml, std::string path) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) {
            names.push_back(path.substr(start, end - start));
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    if (names.empty()) {
        return {};
    }
    // The texts the walk is inside: the whole reply first, then the inner
    // text of every element the previous name found.
    std::vector<std::string> scopes = {xml};
    for (size_t level = 0; level + 1 < names.size(); ++level) {
        std::vector<std::string> inner;
        for (const std::string& text : scopes) {
            for (const NodeScope& scope : getNodeScope(text, names[level])) {
                if (scope.startTagBegin >= 0) {
                    inner.push_back(between(text, scope.startTagEnd, scope.endTagBegin));
                }
            }
        }
        scopes = std::move(inner);
    }
    std::vector<std::string> values;
    for (const std::string& text : scopes) {
        for (ONVIFUtil::XMLElement& element : onvif::findElements(text, names.back())) {
            values.push_back(std::move(element.value));
        }
    }
    return values;
}
