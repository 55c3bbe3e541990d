#pragma once
// The working record: the one outage the program holds in memory at a time.
// The register selection fills it from each row it reads, the single-record
// read fills it before a change, the entry form and the mail import load it
// and unload into it, and saving writes it to the outage table.
//
// Its short strings have a capacity: assigning a longer value keeps the first
// characters (characters, not bytes) and is no error.

#include "platform/day_date.h"

#include <QString>
#include <array>
#include <cstdint>

// A string of at most N characters.
template <int N>
class BoundedString {
public:
    static constexpr int capacity = N;

    BoundedString() = default;
    BoundedString(const QString& value) : value_(value.left(N)) {}  // NOLINT: assignment cuts like the record does
    BoundedString& operator=(const QString& value)
    {
        value_ = value.left(N);
        return *this;
    }

    const QString& str() const { return value_; }
    operator const QString&() const { return value_; }  // NOLINT: reads as the plain text
    bool isEmpty() const { return value_.isEmpty(); }
    void clear() { value_.clear(); }

    friend bool operator==(const BoundedString& a, const BoundedString& b) { return a.value_ == b.value_; }
    friend bool operator==(const BoundedString& a, const QString& b) { return a.value_ == b; }

private:
    QString value_;
};

// Field capacities of the working record.
inline constexpr int kResNameCapacity = 12;
inline constexpr int kResGroupNameCapacity = 15;
inline constexpr int kSenderNameCapacity = 15;
inline constexpr int kTextLineCapacity = 35;
inline constexpr int kTextLineCount = 5;

// The first five lines of a multi-line text, each of at most 35 characters.
using TextLines = std::array<BoundedString<kTextLineCapacity>, kTextLineCount>;

// The group and RES of an outage as ReadOutage found them stored.  A save of
// that outage keeps these identifiers while the record still names them, so
// a stored name longer than the record keeps (written by another program) or
// a structure row renamed meanwhile never turns them into 0.
struct StoredStructure {
    std::int32_t outageId = 0;  // ID_KESTRUNS read; 0 when nothing was read
    std::int32_t groupId = 0;   // ID_GRRES
    QString groupName;          // its name as the record holds it (cut to 15)
    std::int32_t resId = 0;     // ID_RES
    QString resName;            // its name as the record holds it (cut to 12)
};

// Record type of the working record, fields in their declared order.  Of a
// date/time pair only the whole days of the date field and only the fraction
// of the time field count; zero means "not set" in all four.
struct Undersupply {
    std::int32_t Species = 0;
    DayDate DateOff = 0;
    DayDate TimeOff = 0;
    BoundedString<kResNameCapacity> ResName;
    QString PodstText;  // texts in stored form, lines ended by "#"
    TextLines PodstLines;
    QString RpTpText;
    TextLines RpTpLines;
    QString FiderText;
    TextLines FiderLines;
    QString RegionText;
    TextLines RegionLines;
    DayDate DateOn = 0;
    DayDate TimeOn = 0;
    QString ReasonText;
    TextLines ReasonLines;
    double PowerNotGiven = 0;  // MW*h
    BoundedString<kResGroupNameCapacity> ResGroupName;
    BoundedString<kSenderNameCapacity> SenderName;
    StoredStructure Stored;  // set by ReadOutage; no transfer command touches it
};

// The one working record of the program.
extern Undersupply WorkRecord;

// The first five lines of a text in stored form.  Lines 1 to 4 are cut at the
// first "#" of the remaining text, line 5 is the whole remaining text (further
// "#" included); cutting stops, leaving this and all later lines empty, as
// soon as the remaining text has no "#" or begins with "#".
std::array<QString, kTextLineCount> SplitTextLines(const QString& text);
// The same, each line cut to the record's line capacity.
TextLines SplitTextLinesBounded(const QString& text);

// The text as the register grids show it: every "#" a blank.
QString DisplayTextForm(const QString& text);

// "clearrecord" of the register command set: dates, times and the undersupply
// become zero; ResName, ResGroupName, SenderName and all line lists become
// empty.  Species, the five texts and Stored keep their values.
void ClearRecord(Undersupply& record);

// The register command set on the working record, for the commands that need
// no form; "clearrecord" is the one here.  Returns whether the word was one of
// these commands (any other word does nothing).
bool TransferRecordCore(const QString& command, Undersupply& record = WorkRecord);
