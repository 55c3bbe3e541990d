#pragma once
// The database module: the main and reserve sessions, their settings from
// sdku.ini, the server state rows and the fail-over between the two servers,
// the watch threads and the auto-connect timer.  It shows nothing itself: what
// the user must see (the refusal of a disabled user, the notice while the main
// server is missing, the end of the program) goes through UiHooks, which the
// GUI fills and which always run on the user-interface thread.

#include "db/mirror_change.h"
#include "db/srv_reading.h"
#include "db/standby_status.h"
#include "platform/event.h"
#include "platform/sql/db_session.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class DbStatement;

class TBaseMainThread;
class TBaseReservThread;
class CheckWorker;

// Where the mode codes of the SRV row come from and what they mean.
inline constexpr int kModeMain = 0;        // "Основной"
inline constexpr int kModeReserve = 1;     // "Резерв"
inline constexpr int kModeAutonomous = 2;  // "Автономный"
inline constexpr int kModeNotRead = -10;

// Name of the environment variable that holds the logon password used when
// sdku.ini gives none.
inline constexpr const char* kDefaultPasswordVariable = "OUTAGE_DB_PASSWORD";

class TFOracleBase : public QObject {
    Q_OBJECT

public:
    struct UiHooks {
        std::function<void()> endProgram;       // ask the program to end
        std::function<bool()> noticeShown;      // the notice window is on screen
        std::function<void()> showNoticeModal;  // returns when the notice closes
        std::function<void()> closeNotice;
    };

    // Creation: StartFolder := startFolder (the current directory when empty),
    // reads sdku.ini there and, unless startNow is false, runs StartSessions.
    explicit TFOracleBase(const QString& startFolder = {}, bool startNow = true, QObject* parent = nullptr);
    ~TFOracleBase() override;  // StopSessions

    DbSession ADatabase;
    DbSession BDatabase;

    bool TwoServers = false;
    bool ForceAutonomous = false;
    bool AutoConnect = false;
    // Whether failed wrapper operations are reported in the error dialog
    // ("ShowDbErrors" of section "Mode", on by default).
    bool ShowDbErrors = true;
    // Every workstation logs on to PostgreSQL with the one account of
    // sdku.ini ("SharedAccount" of section "Alias", off by default): the
    // server then trusts every workstation and only the program's own checks
    // tell users apart.  Without it each user logs on with their own login
    // role, and the server decides what they may change.
    bool SharedAccount = false;
    // The sessions log on with the login dialog's name and password (a
    // PostgreSQL main server without SharedAccount).
    bool PerUserLogon() const;

    enum class LogOnVerdict { LoggedOn, Refused };
    // Sets the user's own name and password on both sessions and starts them
    // (StartSessions); Refused, with the sessions stopped, when the server
    // refuses the name or password.  Other failures are left to the server
    // checks (a main server away is one for the fail-over).
    LogOnVerdict LogOnAs(const QString& user, const QString& password);

    std::atomic<bool> MainWritable{false};
    // Changes go to the reserve as they are made.  Switched on only by a
    // completed catch-up (CatchUp) with the reserve logged on; switched off by
    // any failure on the reserve and by checks whose state rows no longer ask
    // for a copy.
    std::atomic<bool> MirrorToReserve{false};
    // The state rows ask for a copy on the other server: every change is also
    // recorded in the main server's catch-up journal, whether the other server
    // is reachable now or not (mirror_journal.h).
    std::atomic<bool> JournalChanges{false};
    std::atomic<bool> MainAlive{false};
    std::atomic<bool> ReserveAlive{false};
    std::atomic<bool> Restarting{false};
    Event ReserveIdle{true};

    // The reserve server as a PostgreSQL standby of the main one: kept up to
    // date by the reserve checks; no client mirroring while it is one.
    StandbyWatch Standby;

    // Personnel number used by the user check and the session label; the
    // application's module mirrors session().UserTabNum into it.
    std::atomic<int> UserTabNum{0};

    const QString& StartFolder() const { return startFolder_; }
    QString IniPath() const;

    void OnCreateProc();
    void ReadServerSettings(DbSession& session, int number);
    void StartSessions(bool twoServers);
    void StopSessions();
    bool ReadSrvRow(DbSession& session, int& main, int& second, int& ro);
    bool CheckMainServer();
    bool CheckReserveServer();
    bool SwapServers();
    // The whole check (main server, reserve, catch-up) on the calling thread.
    bool CheckServers();
    void RecheckServers();
    // The check on the background check thread: a read of the state rows
    // for the next tick, then, while the main server stands, the reserve's
    // check and the catch-up to it; returns at once.  Without a running
    // check thread (the sessions not started) the catch-up runs here.
    void RequestServerCheck();
    // A background check runs or is asked for; checks it has finished.
    bool ServerCheckBusy() const;
    int ServerChecksDone() const;
    // The main watch thread's check: CheckMainServer into MainAlive, after
    // any check of the main server that another thread is running.
    void CheckMainServerInBackground();

    // A statement, or a form about to store something, found the main
    // session without its connection (the server was away at an earlier
    // action, or went away since): the server check runs again now, so that
    // the session logs on again (with two servers, to the server the check
    // chooses) and the flags are those of the server that answers.  True
    // when the main session is logged on afterwards.  Never throws.
    bool ReconnectMain();
    // No connection to the main server: it could not be reached at the last
    // check, or a statement lost the connection.  Cleared by the first check
    // that logs on again.
    bool MainUnreachable() const;
    QString MainUnreachableText() const;
    // A statement failed and left the main session without its connection.
    void NoteMainConnectionLost();
    void CommitAll();
    void RollbackAll();

    // The main server's number for the identifiers it gives out
    // (server_number.h), settled first when it has none; 0 when it cannot
    // be read or settled.
    int ServerNumber();

    // Copies what the other server recorded while it was main and this one
    // lacks, then what this main server recorded and the other lacks; switches
    // MirrorToReserve on when both are complete and the rows ask for a copy.
    // Runs only between operations (no open transaction on either session).
    bool CatchUp();

    // ---- what the users must be told about the server pair ----
    // A server users may be switched to lacks saved changes.  Several sources
    // report it independently (the catch-up journal under "journal" and
    // "pull"; a standby monitor may add its own); an empty reason clears the
    // source.  Any thread.
    void SetReserveBehind(const QString& source, const QString& reason);
    bool ReserveBehind() const;
    // Both servers' own state rows say main: neither takes changes.
    bool TwoMains() const;
    // One text for the status line and the notice panel; empty when all is well.
    // Reads only what the checks left behind: never waits for a server.
    QString ServerWarning() const;
    // What the background is doing for the server pair right now (a copy to
    // the reserve), for the status line; empty when idle.
    QString ServerActivity() const;

    // Called by the wrappers: a changing statement ran on the main server
    // and was recorded in the journal under this key.
    void NoteJournalled(const QString& key);
    // A journalled change to store on the reserve after the main server's
    // commit (CommitAll); dropped by RollbackAll.
    void DeferMirror(MirrorChange change);
    // A repeat on the reserve failed: mirroring stops until a catch-up.
    void NoteMirrorFailure(const QString& message);
    static void LogOffQuietly(DbSession& session);
    void CheckUserOnServer(DbSession& session);
    static QString GetHostAddress();

    // The auto-connect tick (every 1000 ms while AutoConnect is on).  The
    // check thread reads the state rows and checks the reserve; the tick
    // takes what it read and decides here, between the user's operations, so
    // that the main server's flags and a swap never change under an
    // operation, and a server that does not answer never holds the window.
    void TimerAutoConnectTimer();
    QTimer& Timer() { return timer_; }

    void SetUiHooks(UiHooks hooks);
    const UiHooks& Hooks() const { return hooks_; }

    // Wakes a watch thread when it is idle (lost otherwise).
    void WakeMainThread();
    void WakeReserveThread();
    bool HasReserveThread() const;
    // The running watch threads (nullptr when there is none).
    TBaseMainThread* MainThread() const { return mainThread_.get(); }
    TBaseReservThread* ReservThread() const { return reserveThread_.get(); }

    // The module the wrappers bind to when none is given.
    static TFOracleBase* Default();
    static void SetDefault(TFOracleBase* base);

signals:
    // ServerWarning() changed; emitted on the user-interface thread.
    void ServerWarningChanged(const QString& text);
    // ServerActivity() changed; emitted on the user-interface thread.
    void ServerActivityChanged(const QString& text);

private:
    // Sets MainWritable and JournalChanges from what the rows allow and the
    // two-mains test; never switches MirrorToReserve on.
    void applyServerFlags();
    // CheckMainServer without telling whether the main server answers: from
    // the rows the check thread read when a reading is given, otherwise
    // reading them on this thread.
    bool decideMainServer(const SrvReading* reading = nullptr);
    // The check thread's read of the state rows for the tick; true when the
    // main server's rows are those the flags were decided from.
    bool readServerRows();
    // The tick's check of the main server, from the check thread's reading.
    bool tickMainCheck();
    // CheckServers' check itself: the main server, then the reserve side.
    bool checkServersNow();
    // The reserve's check, the copy to it, or what it lacks.
    void checkReserveSide();
    // The check thread's check: the rows for the tick, then the reserve side.
    void backgroundCheck();
    // The copy session follows the main session's server and log-on;
    // logged on when true.
    bool prepareCopySession();
    void setActivity(const QString& text);
    // The main session's reconnect action; throws DbError when the session
    // is still without its connection afterwards.
    void reconnectMainSession();
    void setMainUnreachable(bool unreachable);
    // After a check of the reserve: catch up when it answers, otherwise tell
    // whether it is behind.
    void followReserve();
    void reportPendingChanges(DbSession& main);
    void publishWarning();
    QString conflictText() const;
    void readSettings();
    void stopThreads();
    // Runs the action on the thread that owns the module (the user-interface
    // thread): at once when called there, otherwise queued without waiting.
    void runOnUiThread(std::function<void()> action);
    void endProgram();

    QString startFolder_;
    QTimer timer_;
    UiHooks hooks_;
    std::unique_ptr<TBaseMainThread> mainThread_;
    std::unique_ptr<TBaseReservThread> reserveThread_;
    std::unique_ptr<CheckWorker> checkWorker_;
    // A second connection to the main server for the catch-up and the check
    // thread's read of the state rows: a copy on the background never runs
    // inside, or commits, the user's operation on ADatabase.  Used under
    // copyMainUse_ only, taken after reserveUse_ when both are held.
    DbSession copyMain_;
    std::recursive_mutex copyMainUse_;
    // Held by whoever uses the reserve session (its check, the catch-up, the
    // repeat of a save, a swap), across its calls to the server.  The
    // user-interface thread only tries it: when a check or copy holds it, a
    // save's change waits in the journal for the copy instead.  Recursive: a
    // check's own statements may check again on the same thread.
    std::recursive_mutex reserveUse_;

    // What the last checks read: the main server's own mode (not known after a
    // swap until the next read), the other server's own mode, and what the
    // main server's row allows before the two-mains test.
    std::atomic<int> mainOwnMode_{kModeNotRead};
    std::atomic<int> partnerOwnMode_{kModeNotRead};
    std::atomic<bool> writableByRows_{false};
    std::atomic<bool> journalByRows_{false};
    std::atomic<bool> mirrorByRows_{false};
    // What the check thread read of the state rows, and the last reading the
    // tick decided from (user-interface thread).
    SrvReadings readings_;
    std::uint64_t usedReading_ = 0;
    // The main server's row the flags were last decided from.
    std::atomic<int> decidedMain_{kModeNotRead};
    std::atomic<int> decidedSecond_{kModeNotRead};
    std::atomic<int> decidedRo_{kModeNotRead};
    // Journal keys of the main session's open transaction (user-interface thread).
    QStringList transactionKeys_;
    // The changes of the open transaction for the reserve, in order
    // (user-interface thread).
    std::vector<MirrorChange> deferredMirrors_;
    enum class ReserveRepeat { NotTried, Stored, StoredByReplay, Failed };
    ReserveRepeat repeatOnReserve(const std::vector<MirrorChange>& mirrors);
    // Databases known to have the journal's tables (user-interface thread).
    QStringList journalReady_;

    // Held by whoever checks the main server outside StartSessions (the
    // watch thread, the tick, a reconnect), so that two checks never log the
    // main session on and off, or swap the servers, under each other.
    std::mutex mainCheckMutex_;

    mutable std::mutex warningMutex_;
    bool mainUnreachable_ = false;
    std::map<QString, QString> behindReasons_;
    QString publishedWarning_;
    QString activity_;
};

// The default module (nullptr before the program created one).
inline TFOracleBase* FOracleBase() { return TFOracleBase::Default(); }
