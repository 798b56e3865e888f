#pragma once

#include "service/Endpoints.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrlQuery>

namespace tender::test {

// What the fake answers to one request.
struct FakeReply {
    int status = 200;
    QByteArray body;
    int delayMs = 0;   // real time before the answer goes out
    bool drop = false; // close the connection without answering

    static FakeReply json(int status, const QJsonObject &body);
    // The identity provider's rejection: {"error": {"code": 400, "message": message}}.
    static FakeReply identityError(const QString &message, int status = 400);
};

struct RecordedRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonObject json() const;
};

// A scripted HTTP service on a loopback port that records every request. It
// stands in for the service, the identity provider and the web site at once:
// its endpoints() point all of them at itself.
class FakeService : public QObject {
    Q_OBJECT

public:
    static constexpr const char *identityKey = "AIzaFakeIdentityKeyForTestsOnly00000000";

    explicit FakeService(QObject *parent = nullptr);

    quint16 port() const { return server_.serverPort(); }
    QUrl base() const;
    Endpoints endpoints() const;

    // Replies queue up per method and path; once the queue runs dry the last
    // reply served keeps answering. Unscripted requests get 404.
    void on(const QByteArray &method, const QString &path, FakeReply reply);
    void reset();

    const QList<RecordedRequest> &requests() const { return requests_; }
    QList<RecordedRequest> requests(const QByteArray &method, const QString &path) const;

signals:
    void requestReceived(const tender::test::RecordedRequest &request);

protected:
    // A WebSocket upgrade request; the bytes of the request are still unread in `socket`.
    virtual void upgrade(QTcpSocket *socket, const RecordedRequest &request);

private:
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);

    struct Script {
        QList<FakeReply> queue;
        std::optional<FakeReply> last;
    };

    QTcpServer server_;
    QHash<QString, Script> script_;
    QList<RecordedRequest> requests_;
};

} // namespace tender::test
