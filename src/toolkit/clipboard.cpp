#include "toolkit/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace clipboard {
namespace {

// One form for every text that crosses the clipboard: up to its first NUL, '\n' between lines
// (the editor's selections bring paragraph separators, other programs CR LF or CR).
QString Normalised(QString text) {
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QClipboard* System() {
    return qobject_cast<QGuiApplication*>(qApp) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

void SetText(const QString& text) {
    if (QClipboard* board = System())
        board->setMimeData(MimeDataFor(text), QClipboard::Clipboard);
}

QString GetText() {
    QClipboard* board = System();
    return board ? TextOf(board->mimeData(QClipboard::Clipboard)) : QString();
}

QMimeData* MimeDataFor(const QString& text) {
    auto* data = new QMimeData;
    data->setText(Normalised(text));
    return data;
}

QString TextOf(const QMimeData* data) {
    if (!data || !data->hasText())
        return {};
    return Normalised(data->text());
}

} // namespace clipboard
