/*
 * Builds icons that paint from a table of pictures keyed by path. svgIcon finds or adds the path's
 * entry and wraps it in a new engine; Qt calls that engine, and its paint and pixmap calls both
 * end in scaledPixmap, which takes a drawing from the entry. The table and the engines share
 * ownership of an entry, so an icon still works after the table is cleared. Nothing here locks, so
 * it belongs on the GUI thread.
 */
#include "platform/SvgIcon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSharedPointer>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <memory>

namespace kestrine {

namespace {

// One picture file: read on first use, its drawings kept by size, scale and look.
struct Picture {
    QString path;
    std::unique_ptr<QSvgRenderer> renderer;
    QHash<quint64, QPixmap> drawn;  // by width, height, scale and mode

    QSvgRenderer& svg()
    {
        if (!renderer)
            renderer = std::make_unique<QSvgRenderer>(path);
        return *renderer;
    }

    QPixmap draw(const QSize& size, QIcon::Mode mode, qreal scale)
    {
        // Sixteen bits a part, the scale in hundredths: 16 by 16 at 1.5 packs 16, 16, 150 and the
        // mode.
        const quint64 key = (quint64(quint16(size.width())) << 48) | (quint64(quint16(size.height())) << 32)
                            | (quint64(quint16(qRound(scale * 100))) << 16) | quint64(mode);
        if (const auto found = drawn.constFind(key); found != drawn.constEnd())
            return *found;
        QPixmap picture(size * scale);
        picture.fill(Qt::transparent);
        // A file that does not load leaves a transparent picture, which is kept like any other.
        if (svg().isValid() && !size.isEmpty()) {
            QPainter painter(&picture);
            svg().render(&painter, QRectF(QPointF(0, 0), QSizeF(size * scale)));
        }
        // Set after painting, which works in real pixels: 16 by 16 at scale 2 fills 32 by 32. Set
        // earlier, it would make the painter scale a second time.
        picture.setDevicePixelRatio(scale);
        if (mode != QIcon::Normal && qApp && QApplication::style()) {
            // The style's own disabled or selected look, as for any other icon.
            QStyleOption option;
            option.palette = QApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        drawn.insert(key, picture);
        return picture;
    }
};

QHash<QString, QSharedPointer<Picture>>& pictures()
{
    static QHash<QString, QSharedPointer<Picture>> all;
    // Registered on the first call; the routine itself runs later, when both statics are already
    // set.
    static const bool cleared = [] {
        // Drawings must not outlive the application that drew them.
        qAddPostRoutine([] { pictures().clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return all;
}

class SharedSvgEngine : public QIconEngine {
public:
    explicit SharedSvgEngine(QSharedPointer<Picture> picture) : picture_(std::move(picture)) { }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        QSize natural = picture_->svg().defaultSize();
        if (natural.isEmpty())
            return size;
        // A 24 by 12 picture asked for at 16 by 16 gives 16 by 8.
        natural.scale(size, Qt::KeepAspectRatio);
        return natural;
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return picture_->draw(actualSize(size, mode, state), mode, scale);
    }
    QString key() const override { return QStringLiteral("KestrineSvg"); }
    QIconEngine* clone() const override { return new SharedSvgEngine(picture_); }
    bool isNull() override { return !picture_->svg().isValid(); }

private:
    QSharedPointer<Picture> picture_;
};

}  // namespace

QIcon svgIcon(const QString& path)
{
    // A new path gets a null entry here, filled in below; the file itself waits until an engine
    // needs it.
    QSharedPointer<Picture>& picture = pictures()[path];
    if (!picture) {
        picture = QSharedPointer<Picture>::create();
        picture->path = path;
    }
    return QIcon(new SharedSvgEngine(picture));
}

}  // namespace kestrine
