#pragma once
// What the firmware update's tests share: zip archives made on the spot and
// a tiny HTTP server on the loopback that plays the maker's server.

#include <gtest/gtest.h>
#include <zip.h>

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

namespace surpio::desk::test {

using Entries = std::vector<std::pair<std::string, QByteArray>>;

// A zip archive of the entries, deflated.
inline QByteArray Zip(const Entries& entries) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("a.zip")).toStdString();
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr);
  for (const auto& [name, data] : entries) {
    zip_source_t* source =
        zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
    EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
  }
  EXPECT_EQ(zip_close(archive), 0);
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// A tiny HTTP server on the loopback: answers every request with Status and
// Body (closing the connection), or holds its answer while Hold is set.
class TServer : public QObject {
 public:
  TServer() {
    EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
          FPending += socket->readAll();
          if (!FPending.contains("\r\n\r\n")) return;
          Requests.push_back(FPending.left(FPending.indexOf("\r\n")).toStdString());
          FPending.clear();
          FSocket = socket;
          if (!Hold) Answer();
        });
      }
    });
  }
  [[nodiscard]] std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(FServer.serverPort());
  }
  void Answer() {
    if (!FSocket) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(Status) + " X\r\nConnection: close\r\n";
    if (ClaimedLength >= 0) {
      head += "Content-Length: " + QByteArray::number(ClaimedLength) + "\r\n";
    } else if (!StreamWithoutLength) {
      head += "Content-Length: " + QByteArray::number(Body.size()) + "\r\n";
    }
    FSocket->write(head + "\r\n" + Body);
    FSocket->disconnectFromHost();
    FSocket = nullptr;
  }

  int Status = 200;
  QByteArray Body;
  qint64 ClaimedLength = -1;
  bool StreamWithoutLength = false;
  bool Hold = false;
  std::vector<std::string> Requests;

 private:
  QTcpServer FServer;
  QByteArray FPending;
  QPointer<QTcpSocket> FSocket;
};

}  // namespace surpio::desk::test
