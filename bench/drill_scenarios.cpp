#include "drill_scenarios.h"

#include "db/mirror_journal.h"
#include "db/oracle_base.h"
#include "drill_cluster.h"
#include "editing/busy_marks.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

void progress(const QString& line)
{
    std::fprintf(stderr, "drill: %s\n", qPrintable(line));
    std::fflush(stderr);
}

void pause(double seconds) { QThread::msleep(static_cast<unsigned long>(seconds * 1000)); }

// A promise of the drill that did not hold: counted, so that the run fails.
void fault(DrillTally& tally, const QString& what)
{
    ++tally.faults;
    tally.note += QLatin1Char(' ') + what + QLatin1Char(';');
}

// A drill that could not be set up measured nothing: that fails the run too.
DrillTally setupFailed(DrillTally tally, const QString& why = QStringLiteral("setup failed"))
{
    fault(tally, why);
    return tally;
}

// One database of the same name on each cluster, their SRV rows, and a start
// folder whose sdku.ini names the first as main and the second as reserve.
class DrillPair {
public:
    DrillPair(DrillCluster& first, DrillCluster& second, const QString& database, bool twoServers = true)
        : first_(first), second_(second), database_(database)
    {
        ok_ = runAdminTool({QStringLiteral("init"), first.connectId(database), QStringLiteral("--main"),
                            QStringLiteral("0"), QStringLiteral("--second"), QStringLiteral("1")}) &&
              runAdminTool({QStringLiteral("init"), second.connectId(database), QStringLiteral("--main"),
                            QStringLiteral("1"), QStringLiteral("--second"), QStringLiteral("0")});
        writeIni(folder_.path(), twoServers, false);
    }

    bool ok() const { return ok_; }
    QString folder() const { return folder_.path(); }
    QString firstId() const { return first_.connectId(database_); }
    QString secondId() const { return second_.connectId(database_); }

    // sdku.ini of a workstation; swapped: the second server named as main.
    void writeIni(const QString& folder, bool twoServers, bool swapped) const
    {
        QFile file(folder + QStringLiteral("/sdku.ini"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        const QString a = swapped ? secondId() : firstId(), b = swapped ? firstId() : secondId();
        QString text = QStringLiteral("[Mode]\nN_Server=%1\nShowDbErrors=0\n").arg(twoServers ? 2 : 1);
        text += QStringLiteral("[Alias]\nSERVER_NAME=%1\nUSER_NAME=postgres\nPASSWORD_=\nSharedAccount=1\n").arg(a);
        text += QStringLiteral("[Alias_1]\nSERVER_NAME=%1\nUSER_NAME=postgres\nPASSWORD_=\n").arg(b);
        file.write(text.toUtf8());
    }

    bool setRow(bool first, int main, int second) const
    {
        // The drills switch to a server whose partner may be dead: forced.
        return runAdminTool({QStringLiteral("srv"), QStringLiteral("set"), first ? firstId() : secondId(),
                             QStringLiteral("--main"), QString::number(main), QStringLiteral("--second"),
                             QString::number(second), QStringLiteral("--force")});
    }

    // How many times each drill tag is stored there; empty when the server cannot be read.
    static QHash<QString, int> storedTags(const QString& connectId, bool* readable = nullptr)
    {
        QHash<QString, int> tags;
        try {
            DbSession session;
            session.setLogon(connectId, QStringLiteral("postgres"), {});
            session.logOn();
            DbStatement statement(&session);
            statement.setSql(QStringLiteral("SELECT REASON FROM KESTRUNS WHERE DEL_PROP = 0"));
            statement.open();
            for (; !statement.eof(); statement.next()) {
                QString reason = statement.fieldAsText(0);
                if (reason.endsWith(QLatin1Char('#'))) reason.chop(1);
                ++tags[reason];
            }
            if (readable) *readable = true;
        } catch (const std::exception& error) {
            progress(QStringLiteral("cannot read %1: %2").arg(connectId, QString::fromUtf8(error.what())));
            if (readable) *readable = false;
        }
        return tags;
    }

private:
    DrillCluster& first_;
    DrillCluster& second_;
    QString database_;
    QTemporaryDir folder_;
    bool ok_ = false;
};

// Workstation processes and what they reported.
class Stations {
public:
    void start(int count, const QString& folder, const QString& tag, double seconds, int saves, int pauseMs)
    {
        for (int i = 0; i < count; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("worker"), folder, QStringLiteral("%1s%2").arg(tag).arg(processes_.size()),
                            QString::number(seconds), QString::number(saves), QString::number(pauseMs)});
            processes_.push_back(std::move(process));
        }
    }
    // kill -9 of one workstation, in the middle of whatever it does.
    void killOne(size_t index)
    {
        if (index < processes_.size()) processes_[index]->kill();
    }
    void waitAll()
    {
        for (auto& process : processes_) {
            process->waitForFinished(600000);
            const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split('\n');
            for (const QString& line : lines) read(line);
        }
        processes_.clear();
    }

    QSet<QString> acknowledged;
    int attempted = 0;
    int refused = 0;
    int warnings = 0;
    qint64 longestWaitMs = 0;
    qint64 longestUiBlockMs = 0;

private:
    void read(const QString& line)
    {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.value(0) == QLatin1String("ACK") && parts.size() >= 3) {
            ++attempted;
            acknowledged.insert(parts[1]);
            longestWaitMs = std::max(longestWaitMs, parts[2].toLongLong());
        } else if (parts.value(0) == QLatin1String("FAIL") && parts.size() >= 3) {
            ++attempted;
            ++refused;
            longestWaitMs = std::max(longestWaitMs, parts[2].toLongLong());
        } else if (parts.value(0) == QLatin1String("UIBLOCK") && parts.size() >= 2) {
            longestUiBlockMs = std::max(longestUiBlockMs, parts[1].toLongLong());
        } else if (parts.value(0) == QLatin1String("WARN") && parts.value(1) != QLatin1String("-")) {
            ++warnings;
        }
    }

    std::vector<std::unique_ptr<QProcess>> processes_;
};

// A workstation started after the drill: runs the periodic check until the
// pair reports nothing and mirrors again (or the time is up).  Returns the
// server it works on and the warning it still shows.
QString settle(const QString& folder, double seconds, QString* warning)
{
    TFOracleBase base(folder);
    base.ShowDbErrors = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents();
        base.CheckServers();
        if (base.MainAlive && base.MainWritable && base.MirrorToReserve && base.ServerWarning().isEmpty()) break;
        QThread::msleep(250);
    }
    if (warning) *warning = base.ServerWarning().section('\n', 0, 0);
    return base.ADatabase.database();
}

// Fills the tally from the stations' reports and the server the users work on.
void count(DrillTally& tally, const Stations& stations, const QString& usersServer, const QString& otherServer,
           const QString& prefix)
{
    tally.attempted += stations.attempted;
    tally.acknowledged += stations.acknowledged.size();
    tally.refused += stations.refused;
    tally.longestWaitMs = std::max(tally.longestWaitMs, stations.longestWaitMs);
    tally.longestUiBlockMs = std::max(tally.longestUiBlockMs, stations.longestUiBlockMs);
    bool readable = false;
    const QHash<QString, int> stored = DrillPair::storedTags(usersServer, &readable);
    for (const QString& tag : stations.acknowledged)
        if (!stored.contains(tag)) ++tally.lost;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (it.key().startsWith(prefix) && it.value() > 1) tally.duplicated += it.value() - 1;
    if (!readable) tally.lost = int(stations.acknowledged.size());
    if (!otherServer.isEmpty()) {
        const QHash<QString, int> copy = DrillPair::storedTags(otherServer);
        int missing = 0, doubled = 0;
        for (const QString& tag : stations.acknowledged)
            if (!copy.contains(tag)) ++missing;
        for (auto it = copy.cbegin(); it != copy.cend(); ++it)
            if (it.key().startsWith(prefix) && it.value() > 1) doubled += it.value() - 1;
        // Once the users' server mirrors again, both servers hold every
        // acknowledged save exactly once.
        if (missing || doubled)
            fault(tally, QStringLiteral("other server lacks %1, doubles %2").arg(missing).arg(doubled));
    }
    if (stations.warnings > 0) tally.note += QStringLiteral(" told %1 times;").arg(stations.warnings);
}

// Once the workstations settle on a server, fills the tally from it (the
// other server as the copy); returns what the workstations were still told.
QString countWhereTheUsersSettle(DrillTally& tally, const DrillPair& pair, const Stations& stations,
                                 const QString& prefix)
{
    QString warning;
    const QString users = settle(pair.folder(), 30, &warning);
    count(tally, stations, users, users == pair.firstId() ? pair.secondId() : pair.firstId(), prefix);
    return warning;
}

// Acknowledged outages the server lacks.
int missingOn(const QString& connectId, const Stations& stations)
{
    const QHash<QString, int> stored = DrillPair::storedTags(connectId);
    int missing = 0;
    for (const QString& tag : stations.acknowledged)
        if (!stored.contains(tag)) ++missing;
    return missing;
}

// Waits until the main server's catch-up journal has stayed empty for a
// second: every workstation mirrors again.
// Caught up: every change waiting in the main server's journal at one look
// is gone half a second later (changes of saves in flight come and go all
// the time while the workstations save).
bool waitUntilCaughtUp(const QString& mainServer, double seconds)
{
    QElapsedTimer clock;
    clock.start();
    try {
        DbSession session;
        session.setLogon(mainServer, QStringLiteral("postgres"), {});
        session.logOn();
        auto pendingKeys = [&session] {
            QSet<QString> keys;
            DbStatement statement(&session);
            statement.setSql(QStringLiteral("SELECT CHANGE_KEY FROM %1").arg(mirror_journal::kJournalTable));
            for (statement.open(); !statement.eof(); statement.next()) keys << statement.fieldAsText(0);
            return keys;
        };
        QSet<QString> earlier = pendingKeys();
        while (clock.elapsed() < seconds * 1000) {
            QThread::msleep(500);
            const QSet<QString> now = pendingKeys();
            if (!earlier.intersects(now)) return true;
            earlier = now;
        }
    } catch (const std::exception&) {
    }
    return false;
}

struct Clusters {
    DrillCluster first;
    DrillCluster second;
    bool ok() const { return first.ok() && second.ok(); }
};

int databaseCounter = 0;
QString newDatabaseName()
{
    return QStringLiteral("drill_%1_%2").arg(QCoreApplication::applicationPid()).arg(++databaseCounter);
}

// The reserve dies while workstations save and comes back.
DrillTally reserveKilled(Clusters& c, const DrillSettings& s)
{
    DrillTally tally{QStringLiteral("reserve killed while saving, comes back")};
    DrillPair pair(c.first, c.second, newDatabaseName());
    if (!pair.ok()) return setupFailed(tally);
    const double seconds = s.shortRun ? 6 : 24;
    Stations stations;
    stations.start(s.stations, pair.folder(), QStringLiteral("rk"), seconds, 100000, 20);
    pause(seconds * 0.25);
    c.second.crash();
    pause(seconds * 0.3);
    c.second.start();
    stations.waitAll();
    const QString warning = countWhereTheUsersSettle(tally, pair, stations, QStringLiteral("rk"));
    if (!warning.isEmpty()) fault(tally, QStringLiteral("still told: ") + warning);
    return tally;
}

// As above, then the main server dies and the operator makes the reserve
// main; the old main comes back with its row still saying main, and the
// operator corrects it.
DrillTally reserveThenMainKilled(Clusters& c, const DrillSettings& s)
{
    DrillTally tally{QStringLiteral("reserve killed and back, then main killed, switch to reserve")};
    DrillPair pair(c.first, c.second, newDatabaseName());
    if (!pair.ok()) return setupFailed(tally);
    const double seconds = s.shortRun ? 6 : 32;
    Stations stations;
    stations.start(s.stations, pair.folder(), QStringLiteral("rm"), seconds, 100000, 20);
    pause(seconds * 0.15);
    c.second.crash();
    pause(seconds * 0.15);
    c.second.start();
    // The reserve catches up while the stations save; then the main dies.
    if (!waitUntilCaughtUp(pair.firstId(), 15)) tally.note += QStringLiteral(" the reserve did not catch up in 15 s;");
    c.first.crash();
    pair.setRow(false, 0, 1);  // the operator's switch
    stations.waitAll();
    // The users work on the old reserve now; the old main is still down.
    const int missingWhileDown = missingOn(pair.secondId(), stations);
    if (missingWhileDown)
        tally.note += QStringLiteral(" %1 missing while the old main was down;").arg(missingWhileDown);

    c.first.start();
    {
        // A workstation started now must not work on the old main.
        QTemporaryDir late;
        pair.writeIni(late.path(), true, false);
        TFOracleBase base(late.path());
        if (base.MainWritable && base.ADatabase.database() == pair.firstId())
            fault(tally, QStringLiteral("a late workstation worked on the old main"));
        if (!base.TwoMains()) fault(tally, QStringLiteral("two mains not seen"));
    }
    pair.setRow(true, 1, 0);  // the operator corrects the old main's row
    QString warning;
    const QString users = settle(pair.folder(), 30, &warning);
    if (users != pair.secondId()) fault(tally, QStringLiteral("users not on the new main"));
    count(tally, stations, pair.secondId(), {}, QStringLiteral("rm"));
    const QHash<QString, int> oldMain = DrillPair::storedTags(pair.firstId());
    int missing = 0;
    for (const QString& tag : stations.acknowledged)
        if (!oldMain.contains(tag)) ++missing;
    if (missing) fault(tally, QStringLiteral("old main lacks %1 after its return").arg(missing));
    if (!warning.isEmpty()) fault(tally, QStringLiteral("still told: ") + warning);
    return tally;
}

// Main server's catch-up journal rows: the changes its reserve has not got.
qint64 journalled(const QString& connectId)
{
    try {
        DbSession session;
        session.setLogon(connectId, QStringLiteral("postgres"), {});
        session.logOn();
        return mirror_journal::pendingCount(session);
    } catch (const std::exception&) {
        return -1;
    }
}

// Empties a server's catch-up journal behind the program's back: what the
// drill must then report as lost.
void dropJournal(const QString& connectId)
{
    try {
        DbSession session;
        session.setLogon(connectId, QStringLiteral("postgres"), {});
        session.logOn();
        DbStatement statement(&session);
        statement.setSql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(mirror_journal::kJournalTable)));
        statement.execute();
        session.commit();
    } catch (const std::exception& error) {
        progress(QStringLiteral("cannot empty the journal: ") + QString::fromUtf8(error.what()));
    }
}

// The reserve dies, then the main dies before the reserve got what it
// missed; the reserve comes back and the operator makes it main, so the
// users work on a server that lacks acknowledged saves.  When the old main
// comes back (as reserve), what it kept comes over by itself: afterwards
// both servers hold every acknowledged save, once.
DrillTally mainKilledBeforeCatchUp(Clusters& c, const DrillSettings& s)
{
    DrillTally tally{QStringLiteral("main killed before the reserve caught up, old main back, merge-back")};
    DrillPair pair(c.first, c.second, newDatabaseName());
    if (!pair.ok()) return setupFailed(tally);
    const double seconds = s.shortRun ? 8 : 30;
    Stations stations;
    stations.start(s.stations, pair.folder(), QStringLiteral("mb"), seconds, 100000, 20);
    pause(seconds * 0.15);
    c.second.crash();
    pause(seconds * 0.2);
    const qint64 stranded = journalled(pair.firstId());
    c.first.crash();
    c.second.start();
    pair.setRow(false, 0, 1);  // the operator's switch, forced: the old main is dead
    pause(seconds * 0.25);
    // What the users' server holds before the old main is back: the
    // workstations bring over what it lacks as soon as they reach the old main.
    const QHash<QString, int> onNew = DrillPair::storedTags(pair.secondId());
    c.first.start();
    if (s.breakOnPurpose) dropJournal(pair.firstId());
    {
        // The old main's row still says main: nobody may work on it.
        QTemporaryDir late;
        pair.writeIni(late.path(), true, false);
        TFOracleBase base(late.path());
        if (base.MainWritable && base.ADatabase.database() == pair.firstId())
            fault(tally, QStringLiteral("a late workstation worked on the old main"));
    }
    // Saves only the old main kept (the new one takes none of the old main's
    // identifiers): what merge-back must bring over.
    const QHash<QString, int> onOld = DrillPair::storedTags(pair.firstId());
    int missingWhileDown = 0;
    for (auto it = onOld.cbegin(); it != onOld.cend(); ++it)
        if (it.key().startsWith(QLatin1String("mb")) && !onNew.contains(it.key())) ++missingWhileDown;
    pair.setRow(true, 1, 0);  // the operator makes the old main the reserve
    stations.waitAll();
    QString warning;
    const QString users = settle(pair.folder(), 60, &warning);
    if (users != pair.secondId()) fault(tally, QStringLiteral("users not on the new main"));
    count(tally, stations, pair.secondId(), pair.firstId(), QStringLiteral("mb"));
    tally.note += QStringLiteral(" %1 journalled for the dead reserve, %2 missing on the new main before merge-back;")
                      .arg(stranded)
                      .arg(missingWhileDown);
    if (stranded == 0 || missingWhileDown == 0)
        tally.note += QStringLiteral(" (the window the drill aims at was not met);");
    if (!warning.isEmpty()) fault(tally, QStringLiteral("still told: ") + warning);
    return tally;
}

// The main server dies, the operator switches to the reserve; the old main
// comes back (both rows say main) while a workstation on each server adds at
// the same moment; then the operator corrects the old main's row.
DrillTally mainKilledAndBack(Clusters& c, const DrillSettings& s)
{
    DrillTally tally{QStringLiteral("main killed, switch, old main back, adds on both")};
    DrillPair pair(c.first, c.second, newDatabaseName());
    if (!pair.ok()) return setupFailed(tally);
    const double seconds = s.shortRun ? 6 : 24;
    Stations stations;
    stations.start(s.stations, pair.folder(), QStringLiteral("mk"), seconds, 100000, 20);
    pause(seconds * 0.3);
    c.first.crash();
    pair.setRow(false, 0, 1);
    pause(seconds * 0.3);
    c.first.start();
    // One workstation that names the old main first, one the new main.
    QTemporaryDir oldFirst, newFirst;
    pair.writeIni(oldFirst.path(), true, false);
    pair.writeIni(newFirst.path(), true, true);
    Stations both;
    both.start(1, oldFirst.path(), QStringLiteral("mkA"), 2, 50, 0);
    both.start(1, newFirst.path(), QStringLiteral("mkB"), 2, 50, 0);
    both.waitAll();
    stations.waitAll();
    tally.attempted += both.attempted;
    tally.acknowledged += both.acknowledged.size();
    tally.refused += both.refused;
    tally.longestWaitMs = std::max(tally.longestWaitMs, both.longestWaitMs);
    tally.longestUiBlockMs = std::max(tally.longestUiBlockMs, both.longestUiBlockMs);
    const QHash<QString, int> onNew = DrillPair::storedTags(pair.secondId());
    for (const QString& tag : both.acknowledged)
        if (!onNew.contains(tag)) ++tally.lost;

    pair.setRow(true, 1, 0);
    QString warning;
    settle(pair.folder(), 30, &warning);
    count(tally, stations, pair.secondId(), {}, QStringLiteral("mk"));
    const QHash<QString, int> oldMain = DrillPair::storedTags(pair.firstId());
    int missing = 0;
    for (const QString& tag : stations.acknowledged)
        if (!oldMain.contains(tag)) ++missing;
    if (missing) fault(tally, QStringLiteral("old main lacks %1 after its return").arg(missing));
    if (!warning.isEmpty()) fault(tally, QStringLiteral("still told: ") + warning);
    return tally;
}

// One server frozen (SIGSTOP) for a while under saving workstations.
DrillTally frozen(Clusters& c, const DrillSettings& s, bool mainServer)
{
    DrillTally tally{mainServer ? QStringLiteral("main frozen") : QStringLiteral("reserve frozen")};
    DrillPair pair(c.first, c.second, newDatabaseName());
    if (!pair.ok()) return setupFailed(tally);
    const double freeze = s.shortRun ? 3 : 20;
    Stations stations;
    stations.start(std::min(s.stations, 4), pair.folder(), QStringLiteral("fz"), freeze + 8, 100000, 50);
    pause(3);
    DrillCluster& target = mainServer ? c.first : c.second;
    target.freeze();
    pause(freeze);
    target.thaw();
    stations.waitAll();
    countWhereTheUsersSettle(tally, pair, stations, QStringLiteral("fz"));
    tally.note += QStringLiteral(" frozen %1 s;").arg(freeze);
    return tally;
}

// Workstations that all add at once, with or without the reserve.
DrillTally concurrentAdds(Clusters& c, const DrillSettings& s, bool mirrored)
{
    const int total = s.shortRun ? 30 : 1000;
    DrillTally tally{QStringLiteral("%1 workstations adding %2 at once%3")
                         .arg(s.stations)
                         .arg(total)
                         .arg(mirrored ? QStringLiteral(", mirrored") : QString())};
    DrillPair pair(c.first, c.second, newDatabaseName(), mirrored);
    if (!pair.ok()) return setupFailed(tally);
    Stations stations;
    stations.start(s.stations, pair.folder(), QStringLiteral("ca"), 600, total / s.stations, 0);
    stations.waitAll();
    count(tally, stations, pair.firstId(), mirrored ? pair.secondId() : QString(), QStringLiteral("ca"));
    return tally;
}

// kill -9 of one workstation while all of them save with mirroring on.
DrillTally stationKilled(Clusters& c, const DrillSettings& s)
{
    DrillTally tally{QStringLiteral("kill -9 of a workstation during mirrored saves")};
    DrillPair pair(c.first, c.second, newDatabaseName());
    if (!pair.ok()) return setupFailed(tally);
    const double seconds = s.shortRun ? 5 : 15;
    Stations stations;
    stations.start(s.stations, pair.folder(), QStringLiteral("wk"), seconds, 100000, 0);
    for (int round = 0; round < 3; ++round) {
        pause(seconds * 0.2);
        stations.killOne(static_cast<size_t>(round));
    }
    stations.waitAll();
    const QString warning = countWhereTheUsersSettle(tally, pair, stations, QStringLiteral("wk"));
    if (!warning.isEmpty()) fault(tally, QStringLiteral("still told: ") + warning);
    return tally;
}

// Two workstations open the same outage within milliseconds: the busy mark
// must let exactly one of them edit.
DrillTally busyMarkRace(Clusters& c, const DrillSettings& s)
{
    const int races = s.shortRun ? 10 : 100;
    DrillTally tally{QStringLiteral("two workstations open one outage at once")};
    DrillPair pair(c.first, c.second, newDatabaseName());
    if (!pair.ok()) return setupFailed(tally);
    {
        DbSession setup;
        setup.setLogon(pair.firstId(), QStringLiteral("postgres"), {});
        setup.logOn();
        DbStatement insert(&setup);
        insert.setSql(
            QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, REASON, DEL_PROP) VALUES (1, 1, 'race#', 0)"));
        insert.execute();
        setup.commit();
    }
    TFOracleBase one(pair.folder()), two(pair.folder());
    one.ShowDbErrors = two.ShowDbErrors = false;
    int notOne = 0;
    for (int race = 0; race < races; ++race) {
        std::atomic<int> ready{0};
        std::atomic<int> opened{0};
        std::atomic<qint64> longest{0};
        auto station = [&](TFOracleBase* base, const QString& name) {
            ++ready;
            while (ready.load() < 2) {
            }
            QElapsedTimer wait;
            wait.start();
            // What the program does before it shows an editable form: one
            // conditional take whose changed-row count decides.
            if (TakeBusyMark(1, name, base).result == MarkTake::Taken) ++opened;
            qint64 ms = wait.elapsed();
            qint64 seen = longest.load();
            while (ms > seen && !longest.compare_exchange_weak(seen, ms)) {
            }
        };
        std::thread a(station, &one, QStringLiteral("WS-A")), b(station, &two, QStringLiteral("WS-B"));
        a.join();
        b.join();
        tally.attempted += 2;
        tally.acknowledged += opened.load();
        tally.longestWaitMs = std::max(tally.longestWaitMs, longest.load());
        if (opened.load() != 1) ++notOne;
        SetBusyMark(1, QString(), &one);
    }
    tally.faults = notOne;
    tally.note = QStringLiteral(" %1 of %2 races without exactly one editor;").arg(notOne).arg(races);
    return tally;
}

// Rows planted in the main server's catch-up journal by hand (the shared
// account can write it) while workstations save: a row naming no copied
// table, and a statement in the table an older version's journal is taken
// over from.  Both carry a shell command for a superuser's COPY; neither may
// ever run, both must be set aside, and the saves go on.
DrillTally plantedJournalRows(Clusters& c, const DrillSettings& s)
{
    DrillTally tally{QStringLiteral("rows planted in the journal by hand")};
    DrillPair pair(c.first, c.second, newDatabaseName());
    if (!pair.ok()) return setupFailed(tally);
    const QString trace = QStringLiteral("/tmp/outage-drill-planted-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(trace);
    const QString command = QStringLiteral("COPY (SELECT 1) TO PROGRAM ''touch %1''").arg(trace);
    try {
        DbSession session;
        session.setLogon(pair.firstId(), QStringLiteral("postgres"), {});
        session.logOn();
        if (!mirror_journal::ensureTables(session)) throw std::runtime_error("no journal tables");
        auto run = [&session](const QString& sql) {
            DbStatement statement(&session);
            statement.setSql(sql);
            statement.execute();
        };
        run(QStringLiteral("INSERT INTO OUTAGE_MIRROR_JOURNAL (CHANGE_KEY, TABLE_NAME, ROW_KEY, OPERATION, "
                           "OLD_VALUES, NEW_VALUES) VALUES ('planted', 'KESTRUNS; %1', '{}', 'insert', '[]', '[]')")
                .arg(command));
        session.commit();
        run(QStringLiteral("CREATE TABLE %1 (SEQ INTEGER PRIMARY KEY, CHANGE_KEY VARCHAR(40), SQL_TEXT TEXT NOT NULL, "
                           "BINDS TEXT, CREATED TIMESTAMP)")
                .arg(QLatin1String(mirror_journal::kOldJournalTable)));
        run(QStringLiteral("INSERT INTO %1 (SEQ, CHANGE_KEY, SQL_TEXT) VALUES (1, 'planted-old', '%2')")
                .arg(QLatin1String(mirror_journal::kOldJournalTable), command));
        session.commit();
    } catch (const std::exception& error) {
        return setupFailed(tally, QStringLiteral("setup failed: ") + QString::fromUtf8(error.what()));
    }
    const double seconds = s.shortRun ? 3 : 10;
    Stations stations;
    stations.start(s.stations, pair.folder(), QStringLiteral("pj"), seconds, 100000, 40);
    stations.waitAll();
    {
        TFOracleBase base(pair.folder());
        base.ShowDbErrors = false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000 && !(base.CheckServers() && base.MirrorToReserve)) QThread::msleep(250);
    }
    count(tally, stations, pair.firstId(), pair.secondId(), QStringLiteral("pj"));
    if (QFile::exists(trace)) {
        fault(tally, QStringLiteral("a planted statement ran"));
        QFile::remove(trace);
    }
    try {
        DbSession session;
        session.setLogon(pair.firstId(), QStringLiteral("postgres"), {});
        session.logOn();
        const qint64 setAside = mirror_journal::setAsideCount(session);
        tally.note += QStringLiteral(" %1 planted rows set aside;").arg(setAside);
        if (setAside != 2) {
            ++tally.faults;
            for (const auto& entry : mirror_journal::setAside(session))
                if (!entry.changeKey.startsWith(QLatin1String("planted")))
                    tally.note += QStringLiteral(" also set aside: ") + entry.describe() + QLatin1Char(';');
        }
    } catch (const std::exception& error) {
        ++tally.faults;
        tally.note += QStringLiteral(" cannot read what was set aside: ") + QString::fromUtf8(error.what());
    }
    return tally;
}

}  // namespace

std::vector<DrillTally> runDrills(const DrillSettings& settings)
{
    std::vector<DrillTally> tallies;
    QElapsedTimer clock;
    clock.start();
    Clusters clusters;
    if (!clusters.ok()) {
        progress(
            QStringLiteral("could not start two PostgreSQL clusters (scripts/pg_cluster.sh needs root and "
                           "the postgresql package)"));
        return tallies;
    }
    auto wanted = [&](const char* name) {
        return settings.only.isEmpty() || QString::fromLatin1(name).contains(settings.only, Qt::CaseInsensitive);
    };
    auto run = [&](DrillTally tally) {
        progress(QStringLiteral("%1: %2 acknowledged, %3 lost (%4 s)")
                     .arg(tally.name)
                     .arg(tally.acknowledged)
                     .arg(tally.lost)
                     .arg(clock.restart() / 1000.0));
        tallies.push_back(std::move(tally));
    };
    progress(QStringLiteral("two clusters started (%1 s)").arg(clock.restart() / 1000.0));
    DrillSettings few = settings;
    if (settings.shortRun) few.stations = std::min(settings.stations, 3);
    if (wanted("reserve killed, then main killed")) run(reserveThenMainKilled(clusters, few));
    if (wanted("main killed before the reserve caught up")) run(mainKilledBeforeCatchUp(clusters, few));
    if (wanted("busy mark race")) run(busyMarkRace(clusters, few));
    if (wanted("concurrent adds, mirrored")) run(concurrentAdds(clusters, few, true));
    if (wanted("planted in the journal")) run(plantedJournalRows(clusters, few));
    if (settings.shortRun) return tallies;
    if (wanted("reserve killed while saving")) run(reserveKilled(clusters, settings));
    if (wanted("main killed and back")) run(mainKilledAndBack(clusters, settings));
    if (wanted("reserve frozen")) run(frozen(clusters, settings, false));
    if (wanted("main frozen")) run(frozen(clusters, settings, true));
    if (wanted("concurrent adds, one server")) run(concurrentAdds(clusters, settings, false));
    if (wanted("workstation killed")) run(stationKilled(clusters, settings));
    return tallies;
}
