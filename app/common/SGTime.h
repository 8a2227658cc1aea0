// SGTime: a calendar date and time in the computer's local time zone.
//
// A value holds the broken-down local date and time (year, month 1-12, day,
// hour, minute, second), a millisecond stamp that moves along with the
// fields when asked, and a half-day marker (1 before noon, 2 from noon on,
// 0 while never set). Screens turn Unix times and server date texts into
// fields, step days, months or seconds, compare days and months, turn the
// fields back into a Unix time, and print the value in the screens' forms.
//
// Fields are stored as given, truncated to 16 bits and unchecked: a move by
// more than one unit of the next larger field may leave a field above its
// range, and the conversions back to Unix time normalise it. Backward moves
// are meant for amounts up to the field plus its range.
//
// A value belongs to one thread at a time. The clock is tess::Clock; the
// conversions use the C library's local-time functions (TZ is re-read).
// Month and weekday names come through showStringByKey (TextHooks.h), in
// the language current at the call. Nothing here fails loudly: bad text
// reads as 0 or leaves the value unchanged, and a Unix time the C library
// cannot break down leaves the fields unchanged.
#pragma once

#include <string>
#include <vector>

class SGTime final {
public:
    SGTime();
    ~SGTime();

    // A new value set to now (or from a Unix time text); the caller owns it
    // and deletes it. Null only when init fails.
    static SGTime* create();
    static SGTime* create(const std::string& unixTimeText);

    // Sets the fields from a decimal Unix time text (seconds, or a 13-digit
    // millisecond text whose first ten digits are used) and the half-day
    // marker from the hour; millSecond stays. False, with nothing changed,
    // when the time cannot be broken down into a local date.
    virtual bool init(const std::string& unixTimeText);
    // Sets the value to the present second: fields, marker and millSecond.
    virtual bool init();

    // Copies every field of source into destination; a null destination is
    // ignored.
    static void copyTime(SGTime* destination, SGTime* source);
    void Destory();

    unsigned short getYear() const { return year; }
    void setYear(unsigned short value) { year = value; }
    unsigned short getMonth() const { return month; }
    void setMonth(unsigned short value) { month = value; }
    unsigned short getDay() const { return day; }
    void setDay(unsigned short value) { day = value; }
    unsigned short getHour() const { return hour; }
    void setHour(unsigned short value) { hour = value; }
    unsigned short getMinute() const { return minute; }
    void setMinute(unsigned short value) { minute = value; }
    unsigned short getSec() const { return sec; }
    void setSec(unsigned short value) { sec = value; }
    unsigned short getprime() const { return prime; }
    void setprime(unsigned short value) { prime = value; }
    long long getMillSecond() const { return millSecond; }
    void setMillSecond(long long value) { millSecond = value; }

    // Updates from outside data; each changes only the fields it names.
    // A Unix time text in seconds or milliseconds: the six calendar fields.
    void updateTime(const std::string& unixTimeText);
    // A Unix time, milliseconds when above 10,000,000,000: the six fields.
    void updateTime2(long long unixTime);
    // "9:05": hour and minute (the last piece is the minute).
    void updateDayTime(const std::string& text);
    // "05/06/2024": month, day, year.
    void updateDayTime2(const std::string& text);
    // "2024-05-06 21:30:05": date and time, each half on its own.
    void updateDayTime3(const std::string& text);
    // "2024-05-06T21:30:05.000Z": the date, at midnight.
    void updateDayTime4(const std::string& text);

    // 0 Monday to 6 Sunday.
    int getWeekDay() const;
    int getDaysOfMonth() const;
    // The stored fields as a Unix time (not the clock); -1 when the C
    // library cannot represent them.
    long getCurSecond() const;
    long long getCurMillSecond() const;

    // Moves by n units of the named field, carrying into or borrowing from
    // the next larger field once. With alsoMillSecond, millSecond moves by
    // the same span (months by their real lengths, years by 365 days).
    void moveForwarYear(unsigned int n, bool alsoMillSecond);
    void movedbackYear(unsigned int n, bool alsoMillSecond);
    void moveForwarMonth(unsigned int n, bool alsoMillSecond);
    void movedbackMonth(unsigned int n, bool alsoMillSecond);
    void moveForwarDay(unsigned int n, bool alsoMillSecond);
    void movedbackDay(unsigned int n, bool alsoMillSecond);
    void moveForwarHour(unsigned int n, bool alsoMillSecond);
    void movedbackHour(unsigned int n, bool alsoMillSecond);
    void moveForwarMin(unsigned int n, bool alsoMillSecond);
    void movedbackMin(unsigned int n, bool alsoMillSecond);
    void moveForwarSec(unsigned int n, bool alsoMillSecond);
    void movedbackSec(unsigned int n, bool alsoMillSecond);

    // Field texts: the year unpadded, the others in at least two digits.
    std::string getYearString() const;
    std::string getMonthString() const;
    std::string getDayString() const;
    std::string getHourString() const;
    std::string getMinuteString() const;
    std::string getSecString() const;
    // The year modulo 100 in two digits.
    std::string getDefaultYearString() const;

    // Names in the current language ("" for a month outside 1 to 12).
    std::string getEnglishMonthString() const;
    std::string getMonthTwoTypesString() const;
    std::string getWeekDayString() const;
    // "AM" for marker 1, "PM" for 2, else "".
    std::string getprimeString() const;

    // Composed forms, shown for Saturday 5 March 2016, 14:07:09.
    std::string getString() const;          // 2016-03-05
    std::string getAllTimeString5() const;  // 2016-03-0514
    std::string getAllTimeString() const;   // 2016/03/05 14:07:09
    std::string getAllTimeString6() const;  // 03/05/2016
    std::string getAllTimeString3() const;  // 03/05/2016 14:07:09
    std::string getDefaultString() const;   // 03/05/16
    std::string getAllDefaultString() const; // 03/05/16 14:07
    std::string getDefaultAllTime() const;  // 03/05/16 14:07:09
    std::string getAllTimeString4() const;  // 03/05/16 14:07:09
    std::string getDayTime() const;         // 14:07
    std::string getAllString() const;       // 14:07 03/05/2016
    // 02:07 PM; sets the half-day marker from the hour.
    std::string getDayTime2();
    // March 05, 02:07 pm (by the stored marker; with none, ends after ", ").
    std::string getDefaultPrimeTime() const;
    // 02:07 PM SATURDAY, MARCH052016; sets the marker as getDayTime2 does.
    std::string getAllTimeString2();

private:
    // Sets the six calendar fields from a Unix time in seconds; false (and
    // nothing changed) when it has no local breakdown.
    bool setFieldsFromUnixTime(long long seconds);
    void setPrimeFromHour();
    // "2024-05-06": year, month and day when there are three pieces.
    void setDateFromDashedText(const std::string& text);

    long long millSecond;
    unsigned short year;
    unsigned short month;
    unsigned short day;
    unsigned short hour;
    unsigned short minute;
    unsigned short sec;
    unsigned short prime;
};

// The pieces of text between occurrences of separator; empty pieces stay,
// and the piece after the last separator is always there ("" gives one
// empty piece). An empty separator gives the whole text as one piece.
std::vector<std::string> split(std::string text, std::string separator);
// 0 Monday to 6 Sunday.
int caculateWeekDay(int year, int month, int day);
bool judgmentLeapYear(int year);
// Days of the month, 0 for a month outside 1 to 12.
int getDaysByMonth(int month, int year);
// Dates only: -1 when a is the later day, 1 when the earlier, 0 the same day.
int compareTime(SGTime* a, SGTime* b);
// Year and month only, with the same sign.
int compareTimeMonth(SGTime* a, SGTime* b);
// The clock's Unix time in milliseconds, whole seconds times 1000.
long long GetCurMillSecond();

// Decimal texts ("%d", "%lld").
std::string getStringByInt(int value);
std::string getStringByInt(long long value);
// At least two digits: 7 gives "07", 123 gives "123".
std::string fillStringByInt(unsigned short value);
// Month names by month number in the current language; "" outside 1 to 12.
std::string getMonthTwoTypes(int month);  // long: "March"
std::string getMonthEnglish(int month);   // long, the same texts
std::string getMonthEnglish2(int month);  // capital: "MARCH"
std::string getMonthDefault(int month);   // short: "Mar"
