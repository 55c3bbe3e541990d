#pragma once
// Generated outages for the demo database: the six species, switch-off times
// spread from firstDay to now, multi-line texts in stored form (each line
// followed by "#"; fault locations of 110 kV lines as five lines joined by "#"),
// some outages still off, undersupply of 0 to a few hundred MW·h.

#include "admin/demo_structure.h"
#include "platform/day_date.h"

#include <QString>
#include <random>
#include <vector>

struct DemoOutage {
    int groupId = 0;  // 0: no group (species 3 and 5 sometimes, as the entry form saves them)
    int resId = 0;
    int species = 0;
    DayDate switchedOff = 0;
    DayDate switchedOn = 0;  // 0: still off
    QString namePodst, nameRpTp, fider, regionOff, reason;
    double powerNotGiven = 0;
};

class DemoOutageGenerator {
public:
    DemoOutageGenerator(const DemoStructure& structure, quint64 seed, DayDate firstDay, DayDate now);

    // count switch-off times in ascending order, to whole minutes.
    std::vector<DayDate> switchOffTimes(qint64 count);
    // One outage switched off at the given time.
    DemoOutage outageAt(DayDate switchedOff);

private:
    int uniform(int low, int high);  // inclusive
    bool chance(double probability);
    const QString& pick(const std::vector<QString>& words);
    QString substation();
    QString lineName(int kilovolts);
    QString faultLocation();
    double undersupply(int species);
    void placeInStructure(DemoOutage& outage);

    const DemoStructure& structure_;
    std::mt19937_64 random_;
    // Emergencies in the 6-10 kV networks are the most frequent kind.
    std::discrete_distribution<int> speciesShare_{40, 15, 12, 11, 11, 11};
    DayDate firstDay_;
    DayDate now_;
};

// "a#b#" from {"a", "b"}: the stored form of the entry form's lines.
QString storedText(const std::vector<QString>& lines);
