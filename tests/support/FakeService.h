#pragma once

#include "RecordedRequest.h"
#include "StreamPeer.h"
#include "service/Endpoints.h"

#include <QList>
#include <QObject>
#include <QTcpServer>

namespace tender::test {

// What the fake answers to one request.
struct FakeReply {
    int status = 200;
    QByteArray body;
    int delayMs = 0;   // real time before the answer goes out
    bool drop = false; // close the connection without answering

    static FakeReply json(int status, const QJsonObject &body);
    // The token service's answer to a refresh.
    static FakeReply token(const QString &idToken, const QString &refreshToken = QStringLiteral("rt"));
    // The identity provider's answer to a sign-in or sign-up: tokens "id-UID" and "rt-UID".
    static FakeReply account(const QString &uid, std::optional<QString> email = std::nullopt);
    // The identity provider's rejection: {"error": {"code": 400, "message": message}}.
    static FakeReply identityError(const QString &message, int status = 400);
};

// A scripted HTTP service on a loopback port that records every request. It
// stands in for the service, the identity provider and the web site at once:
// its endpoints() point all of them at itself. Every WebSocket upgrade request,
// on any path, becomes a StreamPeer that tests drive frame by frame.
class FakeService : public QObject {
    Q_OBJECT

public:
    static constexpr const char *identityKey = "AIzaFakeIdentityKeyForTestsOnly00000000";
    static inline const QString tokenPath = QStringLiteral("/securetoken/v1/token");
    static inline const QString signInPath = QStringLiteral("/identitytoolkit/v1/accounts:signInWithPassword");
    static inline const QString signUpPath = QStringLiteral("/identitytoolkit/v1/accounts:signUp");

    explicit FakeService(QObject *parent = nullptr);

    QUrl base() const;
    Endpoints endpoints() const;

    // Replies queue up per method and path; once the queue runs dry the last
    // reply served keeps answering. Unscripted requests get 404.
    void on(const QByteArray &method, const QString &path, FakeReply reply);
    void reset();

    const QList<RecordedRequest> &requests() const { return requests_; }
    QList<RecordedRequest> requests(const QByteArray &method, const QString &path) const;

    // Statuses for the coming handshakes, in order; when none is left the
    // handshake is accepted (101). 0 leaves the handshake unanswered.
    void answerHandshakes(QList<int> statuses) { statuses_ += statuses; }
    // Whether peers of coming connections answer pings at once.
    bool answerPings = true;

    const QList<StreamPeer *> &peers() const { return peers_; }
    StreamPeer *peer(qsizetype i) const { return peers_.value(i); }
    StreamPeer *last() const { return peers_.value(peers_.size() - 1); }

signals:
    void requestReceived(const tender::test::RecordedRequest &request);

private:
    void readFrom(QTcpSocket *socket);
    void upgrade(QTcpSocket *socket, const RecordedRequest &request);
    void answer(QTcpSocket *socket, const RecordedRequest &request);

    struct Script {
        QList<FakeReply> queue;
        std::optional<FakeReply> last;
    };

    QTcpServer server_;
    QHash<std::pair<QByteArray, QString>, Script> script_; // by method and path
    QList<RecordedRequest> requests_;
    QList<int> statuses_;
    QList<StreamPeer *> peers_;
};

} // namespace tender::test
