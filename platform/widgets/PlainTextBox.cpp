#include "platform/widgets/PlainTextBox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace kestrine {

namespace {

// Block format properties: a piece continues the line of the block before it; any other block
// starts after a line break whose characters are kept (a block without them follows a LF).
constexpr int kPieceProperty = QTextFormat::UserProperty + 1;
constexpr int kBreakProperty = QTextFormat::UserProperty + 2;

bool isPiece(const QTextBlock& block)
{
    return block.blockFormat().boolProperty(kPieceProperty);
}

QString breakBefore(const QTextBlock& block)
{
    if (isPiece(block))
        return {};
    const QVariant kept = block.blockFormat().property(kBreakProperty);
    return kept.isValid() ? kept.toString() : QStringLiteral("\n");
}

QTextBlockFormat pieceFormat()
{
    QTextBlockFormat f;
    f.setProperty(kPieceProperty, true);
    return f;
}

QTextBlockFormat lineFormat(const QString& lineBreak)
{
    QTextBlockFormat f;
    f.setProperty(kBreakProperty, lineBreak);
    return f;
}

// The characters a text document turns into paragraph breaks; a CR LF pair is one break.
qsizetype breakLength(const QString& text, qsizetype i)
{
    switch (text.at(i).unicode()) {
    case u'\r': return i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
    case u'\n':
    case QChar::ParagraphSeparator:
    case 0xfdd0:  // the document's frame marks
    case 0xfdd1: return 1;
    default: return 0;
    }
}

// Where the piece of a long line that starts at `from` ends: after a blank in the second half of
// the piece if there is one, so that pieces mostly end where the line would wrap anyway, and
// never between the halves of a surrogate pair.
qsizetype pieceEnd(const QString& text, qsizetype from, qsizetype lineEnd)
{
    const qsizetype limit = from + PlainTextBox::kPieceLength;
    if (limit >= lineEnd)
        return lineEnd;
    for (qsizetype i = limit; i > from + PlainTextBox::kPieceLength / 2; --i)
        if (text.at(i - 1).isSpace())
            return i;
    return text.at(limit - 1).isHighSurrogate() ? limit + 1 : limit;
}

}  // namespace

PlainTextBox::PlainTextBox(QWidget* parent) : QPlainTextEdit(parent) { }

void PlainTextBox::insertText(QTextCursor& cursor, const QString& text)
{
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = lineStart;
        qsizetype breakLen = 0;
        while (lineEnd < text.size() && (breakLen = breakLength(text, lineEnd)) == 0)
            ++lineEnd;
        for (qsizetype from = lineStart; from < lineEnd;) {
            const qsizetype to = pieceEnd(text, from, lineEnd);
            if (from > lineStart)
                cursor.insertBlock(pieceFormat());
            cursor.insertText(text.mid(from, to - from));
            from = to;
        }
        if (lineEnd >= text.size())
            break;
        cursor.insertBlock(lineFormat(text.mid(lineEnd, breakLen)));
        lineStart = lineEnd + breakLen;
    }
}

void PlainTextBox::setText(const QString& text)
{
    newLine_ = QStringLiteral("\n");
    for (qsizetype i = 0; i < text.size(); ++i)
        if (const qsizetype n = breakLength(text, i)) {
            if (text.at(i) == u'\r' || text.at(i) == u'\n')
                newLine_ = text.mid(i, n);
            break;
        }

    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);  // also drops the history of the text before
    QTextCursor cursor(doc);
    cursor.beginEditBlock();  // one change for the layout and one change signal
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    insertText(cursor, text);
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    setTextCursor(QTextCursor(doc));
}

QString PlainTextBox::text() const
{
    return textBetween(0, document()->characterCount());
}

QString PlainTextBox::textBetween(int from, int to) const
{
    QString out;
    out.reserve(qMax(0, to - from));
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        const int start = b.position();
        if (start > from)
            out += breakBefore(b);  // the break before this block lies inside the range
        const int textLength = b.length() - 1;
        const int a = qMax(from, start) - start;
        const int z = qMin(to, start + textLength) - start;
        if (z > a)
            out += b.text().mid(a, z - a);
    }
    return out;
}

int PlainTextBox::pieceCount() const
{
    return document()->blockCount();
}

void PlainTextBox::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    QTextCursor cursor = textCursor();
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // The text's own line break, never a copy of a piece's format.
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertBlock(lineFormat(newLine_));
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    if (mods == Qt::NoModifier && !cursor.hasSelection()) {
        // A piece break is no character: Backspace and Delete take the character beyond it.
        if (key == Qt::Key_Backspace && cursor.positionInBlock() == 0 && isPiece(cursor.block())) {
            cursor.movePosition(QTextCursor::PreviousCharacter);
            cursor.deletePreviousChar();
            ensureCursorVisible();
            event->accept();
            return;
        }
        if (key == Qt::Key_Delete && cursor.atBlockEnd() && isPiece(cursor.block().next())) {
            cursor.movePosition(QTextCursor::NextCharacter);
            cursor.deleteChar();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData* PlainTextBox::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void PlainTextBox::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertText(cursor, source->text());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

}  // namespace kestrine
