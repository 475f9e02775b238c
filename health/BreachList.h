#pragma once
// A local copy of the public list of breached password hashes, in its published form: one line
// for each SHA-1 hash (40 upper-case hexadecimal digits), a colon and how often it was seen, the
// lines sorted by hash and ended by CRLF or LF. The list runs to tens of gigabytes, so it is
// never loaded and no index is built: a lookup is a binary search on the file itself, a few
// small reads each. Nothing is ever sent anywhere. Widget-free; one object is used by one thread.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>
#include <optional>

namespace kestrine {

class CRegSettings;

// The setting that names the list (section "Settings"); empty: no list.
inline const QString kBreachListFileKey = QStringLiteral("BreachListFile");
QString breachListFile(const CRegSettings& settings);

class BreachList {
public:
    using Sha1 = std::array<unsigned char, 20>;

    enum class Status {
        NotSet,  // the setting names no file
        Ready,  // opened and its first lines are in the published form
        Missing,  // no file at that path
        Unreadable,  // it exists but cannot be opened or read
        Refused,  // not in the published form, or not sorted
    };

    // Opens the file and checks its first lines; never throws: what went wrong is in status().
    explicit BreachList(const QString& path);
    BreachList(const BreachList&) = delete;
    BreachList& operator=(const BreachList&) = delete;

    Status status() const { return status_; }
    bool ready() const { return status_ == Status::Ready; }
    QString path() const { return path_; }
    // One sentence for the report's header: what the list is, or why it is not used.
    QString statusText() const { return statusText_; }

    // How often the password (its UTF-8 bytes) was seen in breaches; 0 when it is not in the
    // list; nothing when the list is not ready or a read failed (status() then says so).
    std::optional<quint64> count(const QByteArray& passwordUtf8);
    std::optional<quint64> count(const Sha1& hash);

    // The SHA-1 of a password's UTF-8 bytes.
    static Sha1 sha1(const QByteArray& passwordUtf8);

private:
    void check();
    void fail(Status status, const QString& text);
    // The bytes at `offset`, at most `length` of them; false when the read failed.
    bool readAt(qint64 offset, qint64 length, QByteArray& into);

    QString path_;
    QFile file_;
    qint64 size_ = 0;
    Status status_ = Status::NotSet;
    QString statusText_;
    QByteArray buffer_;
};

}  // namespace kestrine
