#pragma once

#include "platform/SystemClock.h"
#include "service/API.h"
#include "service/Auth.h"
#include "service/Endpoints.h"
#include "service/Stream.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

namespace tender::test {

// Someone on the real service with the app's own classes: identity, REST and the live stream.
struct ServerUser {
    ServerUser(const Endpoints &endpoints, const QString &name);

    QTemporaryDir dir;
    SystemClock clock;
    QNetworkAccessManager network;
    Auth auth;
    API api;
    Stream stream;
    QString email;
    int signals_ = 0;
    bool online = false;
};

// The real tender-server on a free loopback port with a fresh data directory,
// stopped with the test.
class RealServer {
public:
    static constexpr const char *identityKey = "AIzaDevelopmentKeyForTenderLocal0000000";

    ~RealServer();

    // False when the server did not come up; the reason is in error().
    bool start();
    const QUrl &base() const { return base_; }
    Endpoints endpoints() const;
    QString error() const { return error_; }
    // A new account named `name`, signed in, its stream started.
    std::unique_ptr<ServerUser> signUp(const QString &name) const;

private:
    QTemporaryDir data_;
    QProcess process_;
    QUrl base_;
    QString error_;
};

} // namespace tender::test
