#pragma once

#include <QObject>
#include <QTcpServer>

namespace norvale::test {

// Sits between a client and a server on 127.0.0.1 and passes bytes both ways, so that a test can see
// when the client opens and ends its TCP connections. Runs on the event loop of the test's thread.
class TcpRelay : public QObject {
  Q_OBJECT

public:
  explicit TcpRelay(quint16 targetPort, QObject *parent = nullptr);

  // Where the client dials instead of the server.
  quint16 port() const { return server_.serverPort(); }
  // Connections the client opened, and those it has not ended yet.
  int accepted() const { return accepted_; }
  int open() const { return open_; }

private:
  void relayNext();

  QTcpServer server_;
  quint16 targetPort_;
  int accepted_ = 0;
  int open_ = 0;
};

} // namespace norvale::test
