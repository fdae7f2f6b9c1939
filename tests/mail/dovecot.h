/*
 * Builds a throwaway mail server in one temporary folder and hands tests what they need to connect
 * to it. Calls have an order: addUser writes the Maildir files at once but only collects the login
 * lines in memory, and start writes those lines out a single time, so users must be added before
 * it. start then makes the certificates, picks the port, writes the configuration and launches the
 * process. port, address and options are meaningful only after that, since the port and the
 * authority file come from start. Steps that can fail return a QString that is empty on success
 * and holds the reason otherwise.
 */
#pragma once
// A real IMAP server for the mail tests: Dovecot on 127.0.0.1 on a free
// port, run from a temporary folder with its own configuration, started and
// stopped by the test. It serves implicit TLS with a certificate for
// "imap.ombrel.test" signed by an authority made here that only the test
// trusts, and Maildir mailboxes the test fills (passwd-file users, plain
// passwords). Under root the server runs as "nobody".
#include "platform/qt_imap_socket.h"
#include "process.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class Dovecot {
public:
    // Goes into the server certificate as its DNS name, so an account must use this host for the
    // TLS name check to pass, although the connection itself goes to 127.0.0.1.
    static constexpr const char *host = "imap.ombrel.test";

    struct Message {
        QByteArray header; // CR LF lines, without the empty line
        // Becomes the S flag in the Maildir file name; without it the message counts as unread.
        bool seen = false;
    };

    // Runs before the members are destroyed, so the server has been told to end before its folder
    // is removed.
    ~Dovecot() { stop(); }

    // A mailbox whose messages get the UIDs given, under a fixed UIDVALIDITY.
    void addUser(const QString &name, const QString &password, const QList<std::pair<quint32, Message>> &messages,
                 quint32 uidValidity = 424242)
    {
        // m_users is a byte array, so this is its length in bytes, not a count of users. It grows
        // with each user added, which still gives each mailbox a folder of its own: the first is
        // "0", the next is the length of the first login line.
        const QString home = m_dir.path() + QStringLiteral("/mail/") + QString::number(m_users.size());
        QDir().mkpath(home + QStringLiteral("/Maildir/cur"));
        QDir().mkpath(home + QStringLiteral("/Maildir/new"));
        QDir().mkpath(home + QStringLiteral("/Maildir/tmp"));
        // Dovecot takes the UIDs from this list instead of assigning its own. The header holds the
        // format version, the UIDVALIDITY and the next free UID. That last value is the final
        // message's UID plus one, so messages must come in ascending UID order: a list ending in
        // 75 gives N76, and an empty one gives N1.
        QByteArray uidlist = "3 V" + QByteArray::number(uidValidity) + " N"
            + QByteArray::number(messages.isEmpty() ? 1 : messages.last().first + 1) + "\n";
        int n = 0;
        for (const auto &[uid, m] : messages) {
            ++n;
            // The counter is padded to five digits to make a unique name in Maildir style: message
            // 25 becomes "1700000025.M25P1.test".
            const QByteArray base = "17000" + QByteArray::number(n).rightJustified(5, '0') + ".M" + QByteArray::number(n) + "P1.test";
            // Flags follow ":2," in the file name, and they belong to messages in cur, not new.
            // The UID list names the file without this suffix, because flags may change while the
            // base name stays.
            QFile f(home + QStringLiteral("/Maildir/cur/") + QString::fromLatin1(base) + (m.seen ? QStringLiteral(":2,S") : QStringLiteral(":2,")));
            f.open(QIODevice::WriteOnly);
            f.write(m.header + "\r\n\r\nCorpo da mensagem.\r\n");
            uidlist += QByteArray::number(uid) + " :" + base + "\n";
        }
        QFile list(home + QStringLiteral("/Maildir/dovecot-uidlist"));
        list.open(QIODevice::WriteOnly);
        list.write(uidlist);
        // Passwd-file fields are user, password, uid, gid, gecos, home, shell and extra. Uid and
        // gid stay empty here and come from default_fields in the configuration. A colon in the
        // name or password would shift the fields.
        m_users += name.toUtf8() + ":{PLAIN}" + password.toUtf8() + "::::" + home.toUtf8() + "::\n";
    }

    // Empty when the server runs; otherwise why not.
    QString start()
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString dovecot = QStandardPaths::findExecutable(QStringLiteral("dovecot"), {"/usr/sbin", "/usr/bin", "/sbin"});
        if (dovecot.isEmpty())
            return QStringLiteral("dovecot is not installed (scripts/install-deps adds dovecot-imapd)");
        const QString d = m_dir.path();
        QString why = makeCertificates();
        if (!why.isEmpty())
            return why;
        {
            // Port 0 lets the system choose. The inner scope closes the probe before Dovecot
            // starts, as the port could not be bound while it still listened.
            QTcpServer probe; // a free port, given back at once
            probe.listen(QHostAddress::LocalHost, 0);
            m_port = probe.serverPort();
        }
        // Decides both the account named in the configuration and, further down, whether the
        // launch goes through setpriv. The two must agree, since the server can't switch to
        // another user once it runs without root.
        const bool root = ::geteuid() == 0;
        const QByteArray user = root ? QByteArray("nobody") : QByteArray(::getpwuid(::geteuid())->pw_name);
        const QByteArray groupName = root ? QByteArray("nogroup") : QByteArray(::getgrgid(::getegid())->gr_name);
        QFile users(d + QStringLiteral("/passwd"));
        users.open(QIODevice::WriteOnly);
        users.write(m_users);
        users.close();
        const QByteArray dir = d.toUtf8();
        QFile conf(d + QStringLiteral("/dovecot.conf"));
        conf.open(QIODevice::WriteOnly);
        // The "<" before a path makes Dovecot read the value from that file. Port 0 turns the
        // plain imap listener off, leaving only the TLS one on m_port. The empty chroot settings
        // are needed because an unprivileged process may not call chroot. The "~" in mail_location
        // is the home field of the user's passwd line.
        conf.write("base_dir = " + dir + "/run\n"
                   "state_dir = " + dir + "/state\n"
                   "log_path = " + dir + "/dovecot.log\n"
                   "protocols = imap\n"
                   "listen = 127.0.0.1\n"
                   "ssl = required\n"
                   "ssl_cert = <" + dir + "/server.crt\n"
                   "ssl_key = <" + dir + "/server.key\n"
                   "default_internal_user = " + user + "\n"
                   "default_internal_group = " + groupName + "\n"
                   "default_login_user = " + user + "\n"
                   "mail_location = maildir:~/Maildir\n"
                   "auth_mechanisms = plain\n"
                   "auth_failure_delay = 0\n"
                   // No growing wait for logins after a refused one: the tests refuse on purpose.
                   "login_trusted_networks = 127.0.0.0/8\n"
                   "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + dir + "/passwd\n}\n"
                   "userdb {\n  driver = passwd-file\n  args = " + dir + "/passwd\n"
                   "  default_fields = uid=" + user + " gid=" + groupName + "\n}\n"
                   "service imap-login {\n  chroot =\n"
                   "  inet_listener imap {\n    port = 0\n  }\n"
                   "  inet_listener imaps {\n    port = " + QByteArray::number(m_port) + "\n    ssl = yes\n  }\n}\n"
                   "service anvil {\n  chroot =\n}\n");
        conf.close();
        QDir().mkpath(d + QStringLiteral("/run"));
        QDir().mkpath(d + QStringLiteral("/state"));
        // -F keeps Dovecot in the foreground, so m_server follows the server itself and not a
        // parent that exits after forking.
        QStringList args{QStringLiteral("-F"), QStringLiteral("-c"), d + QStringLiteral("/dovecot.conf")};
        QString program = dovecot;
        if (root) {
            // Not as root: the whole folder goes to the unprivileged user.
            const struct passwd *pw = ::getpwnam("nobody");
            const struct group *gr = ::getgrnam("nogroup");
            if (!pw || !gr)
                return QStringLiteral("no user nobody / group nogroup");
            // Has to come after the last file and folder is made: the server, running as nobody,
            // must read the key and the mailboxes and write its log, and what root creates later
            // would stay root's.
            chownTree(d, pw->pw_uid, gr->gr_gid);
            // The Dovecot path becomes the first argument after setpriv's own options, giving
            // "setpriv --reuid=nobody ... /usr/sbin/dovecot -F -c .../dovecot.conf".
            args.prepend(dovecot);
            // The new user keeps the signal that ends the server with the test.
            args = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                               QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig=keep")} + args;
            program = QStringLiteral("setpriv");
        }
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        m_server.start(program, args);
        if (!m_server.waitForStarted(5000))
            return QStringLiteral("dovecot did not start");
        // A started process is not yet a listening one, so this tries to connect until it
        // succeeds. A refused attempt returns quickly and then sleeps 20 ms, so 200 rounds allow
        // at least 4 seconds; attempts that use their whole 100 ms stretch that to about 24. Only
        // the TCP connection is tried, not TLS.
        for (int i = 0; i < 200; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            if (s.waitForConnected(100))
                return {};
            if (m_server.state() != QProcess::Running)
                return QStringLiteral("dovecot stopped: ") + log();
            QThread::msleep(20);
        }
        return QStringLiteral("dovecot does not listen: ") + log();
    }

    // Asks the server to end first and kills it only after 5 seconds. Calling it twice, or without
    // a start, does nothing.
    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }

    // Empty also when the log can't be opened, for example before the server has written one.
    QString log() const
    {
        QFile f(m_dir.path() + QStringLiteral("/dovecot.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    quint16 port() const { return m_port; }
    QString authorityFile() const { return m_dir.path() + QStringLiteral("/ca.crt"); }
    QString address() const { return QStringLiteral("127.0.0.1:") + QString::number(m_port); }

    // Where a client connects to reach this server; `trusted`: whether it
    // trusts the test's authority.
    QtImapSocket::Options options(bool trusted = true) const
    {
        QtImapSocket::Options o;
        o.address = QStringLiteral("127.0.0.1");
        o.port = m_port;
        if (trusted) {
            // The file is read on each call and exists only once start has made the certificates.
            // With `trusted` false the extra authorities keep their default.
            QFile f(authorityFile());
            f.open(QIODevice::ReadOnly);
            o.extraAuthorities = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
        }
        return o;
    }

private:
    // Runs one command to its end. A program that can't be started, one still running after 30
    // seconds and a non-zero exit code all give a reason that includes the arguments.
    QString openssl(const QStringList &args)
    {
        TiedProcess p;
        // The certificate commands use bare names such as "ca.key", which therefore land in the
        // temporary folder.
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QStringLiteral("openssl ") + args.join(u' ') + QStringLiteral(": ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }

    QString makeCertificates()
    {
        QFile ext(m_dir.path() + QStringLiteral("/server.ext"));
        ext.open(QIODevice::WriteOnly);
        // These extensions are given at the signing step, because "x509 -req" doesn't take them
        // from the request by default.
        ext.write(QByteArray("subjectAltName=DNS:") + host + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        ext.close();
        const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
        // The order matters: the first command makes the self-signed authority, the second the
        // server's key and request, and the third signs that request with the authority's key.
        // -nodes leaves the keys without a passphrase, so neither openssl nor Dovecot has to ask
        // for one.
        for (const QStringList &args : {
                 QStringList{"req", "-x509", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-keyout", "ca.key", "-out",
                             "ca.crt", "-days", "2", "-subj", "/CN=Ombrel Test Authority"},
                 QStringList{"req", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-keyout", "server.key", "-out",
                             "server.csr", "-subj", QStringLiteral("/CN=") + QLatin1String(host)},
                 QStringList{"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                             "-out", "server.crt", "-days", "2", "-extfile", "server.ext"}}) {
            const QString why = openssl(args);
            if (!why.isEmpty())
                return why;
        }
        return {};
    }

    // Changes the folder itself and then what it contains. lchown acts on a link and not on its
    // target, and links to folders aren't entered, so nothing outside the tree changes owner. An
    // entry whose owner can't be changed is skipped with all below it.
    static void chownTree(const QString &path, uid_t uid, gid_t gid)
    {
        if (::lchown(QFile::encodeName(path).constData(), uid, gid) != 0)
            return;
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            for (const QString &name : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                chownTree(path + u'/' + name, uid, gid);
    }

    // Declared before m_server, so it is destroyed after it: the folder outlives the process
    // object.
    QTemporaryDir m_dir;
    TiedProcess m_server;
    // One passwd-file line per user, kept until start writes them.
    QByteArray m_users;
    quint16 m_port = 0;
};
