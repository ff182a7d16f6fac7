#pragma once
// A desktop for tests: records every call and answers with configurable results. Nothing is
// opened, printed or played.
#include "platform/desktop/Desktop.h"

#include <QStringList>
#include <vector>

namespace lumo::desktop {

class RecordingDesktop : public Desktop {
public:
    struct Call {
        QString service;  // "Open", "Print", "PlaySound" or "IsOnline"
        QString verb;     // Open only
        QString target;   // the file, address or sound
        ShowMode mode = ShowMode::Normal;
        QString parameters;
        QString folder;
        LateFailure lateFailure;  // Open only: where a late failure would be told
    };

    // Every call in order.
    std::vector<Call> calls;
    // What Open, Print and IsOnline answer.
    int openResult = kStarted;
    int printResult = kStarted;
    bool online = true;

    using Desktop::Open;
    int Open(const QString &verb, const QString &target, ShowMode mode, const QString &parameters,
             const QString &folder, LateFailure lateFailure) override
    {
        calls.push_back({"Open", verb, target, mode, parameters, folder, std::move(lateFailure)});
        return openResult;
    }
    // The opener of the last Open call reports that it failed with result after all; false when
    // that call asked for no report.
    bool FailLastOpenLate(int result)
    {
        for (auto c = calls.rbegin(); c != calls.rend(); ++c)
            if (c->service == QLatin1String("Open"))
                return c->lateFailure ? (c->lateFailure(result), true) : false;
        return false;
    }
    int Print(const QString &path) override
    {
        calls.push_back({"Print", {}, path, ShowMode::Normal, {}, {}, {}});
        return printResult;
    }
    void PlaySound(const QString &path) override
    {
        calls.push_back({"PlaySound", {}, path, ShowMode::Normal, {}, {}, {}});
    }
    bool IsOnline() override
    {
        calls.push_back({"IsOnline", {}, {}, ShowMode::Normal, {}, {}, {}});
        return online;
    }

    // The calls of one service, in order.
    std::vector<Call> CallsOf(const QString &service) const
    {
        std::vector<Call> out;
        for (const Call &c : calls)
            if (c.service == service)
                out.push_back(c);
        return out;
    }
    // The sounds played, in order.
    QStringList Sounds() const
    {
        QStringList out;
        for (const Call &c : calls)
            if (c.service == QLatin1String("PlaySound"))
                out << c.target;
        return out;
    }
    void Clear() { calls.clear(); }
};

}  // namespace lumo::desktop
