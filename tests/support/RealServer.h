#pragma once

#include "service/Endpoints.h"

#include <QProcess>
#include <QTemporaryDir>

namespace tender::test {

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

private:
    QTemporaryDir data_;
    QProcess process_;
    QUrl base_;
    QString error_;
};

} // namespace tender::test
