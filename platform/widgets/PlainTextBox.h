#pragma once
// A multi-line text box that stays fast whatever the length of its lines, and gives back
// exactly the text it was given.
//
// A plain-text edit lays out a paragraph as a whole, and wrapping one long line without break
// opportunities takes time that grows with the square of its length (a 1 MB line: minutes).
// Paragraphs are laid out only when on screen, so this box holds a long line as pieces of
// kPieceLength characters, one paragraph each, marked in their block format as continuing the
// line before. The breaks between pieces do not belong to the text: text() leaves them out, and
// typing, deleting, Enter, copy and paste treat them as not there. A real line break keeps its
// own characters (CR LF, LF, CR), so text() is the given text character for character.
#include <QPlainTextEdit>

class QTextCursor;

namespace kestrine {

class PlainTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kPieceLength = 4096;

    explicit PlainTextBox(QWidget* parent = nullptr);

    // Replaces the whole text; the undo history starts afresh.
    void setText(const QString& text);
    QString text() const;
    // The text between two document positions, without the piece breaks.
    QString textBetween(int from, int to) const;
    // How many paragraphs hold the text: one a line, more for lines longer than a piece.
    int pieceCount() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts text at the cursor, its long lines in pieces, its line breaks as they are.
    void insertText(QTextCursor& cursor, const QString& text);
    QString newLine_ = QStringLiteral("\n");  // what Enter inserts: the text's own line break
};

}  // namespace kestrine
