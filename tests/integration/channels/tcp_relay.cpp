#include "tcp_relay.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace norvale::test {

TcpRelay::TcpRelay(quint16 targetPort, QObject *parent) : QObject(parent), targetPort_(targetPort) {
  connect(&server_, &QTcpServer::newConnection, this, &TcpRelay::relayNext);
  server_.listen(QHostAddress::LocalHost, 0);
}

void TcpRelay::relayNext() {
  while (QTcpSocket *client = server_.nextPendingConnection()) {
    ++accepted_;
    ++open_;
    auto *upstream = new QTcpSocket(client);
    // Bytes written while the upstream still connects wait in its buffer.
    connect(client, &QTcpSocket::readyRead, upstream,
            [client, upstream] { upstream->write(client->readAll()); });
    connect(upstream, &QTcpSocket::readyRead, client,
            [client, upstream] { client->write(upstream->readAll()); });
    connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    connect(client, &QTcpSocket::disconnected, this, [this, client, upstream] {
      --open_;
      upstream->disconnectFromHost();
      client->deleteLater();
    });
    upstream->connectToHost(QHostAddress::LocalHost, targetPort_);
  }
}

} // namespace norvale::test
