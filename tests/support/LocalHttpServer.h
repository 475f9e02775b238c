#pragma once
// A web server of the test's own on 127.0.0.1: fixed pages by path, and slow pages that send
// their head and then hold the connection open until the server goes.
#include <QHostAddress>
#include <QMap>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

class LocalHttpServer : public QObject {
public:
    LocalHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    bool listening() const { return server_.isListening(); }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    // A page whose title is `title`.
    void addPage(const QString& path, const QString& title)
    {
        pages_.insert(path, QStringLiteral("<!DOCTYPE html><html><head><title>%1</title></head>"
                                           "<body><h1>%1</h1></body></html>")
                                .arg(title)
                                .toUtf8());
    }
    // A page that shows its title and then never finishes loading.
    void addSlowPage(const QString& path, const QString& title)
    {
        slow_.insert(path, QStringLiteral("<!DOCTYPE html><html><head><title>%1</title></head>"
                                          "<body><p>Loading")
                               .arg(title)
                               .toUtf8());
    }
    // How often a path (with its query) was asked for.
    int hits(const QString& target) const { return hits_.value(target); }
    QStringList requested() const { return requested_; }

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& request = buffers_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n") || answered_.contains(socket))
            return;
        answered_.insert(socket);
        const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        const QString target = line.size() > 1 ? QString::fromUtf8(line[1]) : QString();
        ++hits_[target];
        requested_.append(target);
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        if (slow_.contains(path)) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                          "Cache-Control: no-store\r\n\r\n"
                          + slow_.value(path));
            // 1 KB of blanks so that the engine starts to show the page.
            socket->write(QByteArray(1024, ' '));
            return;
        }
        const bool found = pages_.contains(path);
        const QByteArray body = found ? pages_.value(path) : QByteArray("<html><body>Not here</body></html>");
        socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                      + QByteArray("Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n")
                      + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                      + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QString, QByteArray> pages_;
    QMap<QString, QByteArray> slow_;
    QMap<QString, int> hits_;
    QStringList requested_;
    QMap<QTcpSocket*, QByteArray> buffers_;
    QSet<QTcpSocket*> answered_;
};
