#pragma once
// An X server of a test's own (Xvfb on a free display) for tests between processes, and
// programs run on it.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace x_server
{

inline const int kWaitMs = 20000;

// Xvfb on a free display, ended with the object.
class XServer
{
public:
    bool start(const QString& screen = "320x240x24")
    {
        // -noreset: the server does not start over when its last client leaves (a program
        // connecting meanwhile would be refused).
        proc_.start("Xvfb", { "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", screen });
        if (!proc_.waitForStarted(kWaitMs))
            return false;
        while (!proc_.canReadLine())
            if (!proc_.waitForReadyRead(kWaitMs))
                return false;
        display_ = ":" + QString::fromLatin1(proc_.readLine()).trimmed();
        return display_.size() > 1;
    }
    ~XServer()
    {
        proc_.terminate();
        proc_.waitForFinished(kWaitMs);
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("XAUTHORITY");
        return env;
    }

private:
    QProcess proc_;
    QString display_;
};

// Runs a program to its end; its standard output.
inline QByteArray run(
    const XServer& x, const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(x.environment());
    p.start(program, args);
    p.waitForFinished(kWaitMs);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

} // namespace x_server
