/*
 * Turns the bytes of a file name into text fit for a message. The bytes are walked from the front:
 * what decodes as UTF-8 is kept, with its control characters escaped, and a byte that does not is
 * escaped alone. Both kinds of escape come from one routine, so they look alike.
 */
#include "namebytes.h"

#include <QStringDecoder>

namespace files {

using namespace Qt::StringLiterals;

namespace {

// The longest a character takes in UTF-8.
constexpr qsizetype longestCharacter = 4;

// The character that begins at `start`, with how many bytes it takes; none where they are no UTF-8.
std::optional<std::pair<QString, qsizetype>> characterAt(const QByteArray &bytes, qsizetype start)
{
    // The shortest run is tried first, so the one that decodes holds a single character: of C3 A4,
    // one byte is an error and two give ä.
    for (qsizetype length = 1; length <= longestCharacter && start + length <= bytes.size(); ++length) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString character = decoder(QByteArrayView(bytes).sliced(start, length));
        if (!decoder.hasError() && !character.isEmpty())
            return std::pair{character, length};
    }
    return std::nullopt;
}

QString shownBytes(QByteArrayView bytes)
{
    QString shown;
    // The cast keeps a byte such as 0xE4 from counting as negative where char is signed; the
    // padding makes 0x0A read 0A, not A.
    for (const char byte : bytes)
        shown += u"\\x"_s + QString::number(static_cast<uchar>(byte), 16).toUpper().rightJustified(2, u'0');
    return shown;
}

bool isControlCharacter(QChar character)
{
    const char16_t code = character.unicode();
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

} // namespace

QString withControlCharactersShown(const QString &text)
{
    QString shown;
    for (const QChar character : text)
        shown += isControlCharacter(character) ? shownBytes(QString(character).toUtf8()) : QString(character);
    return shown;
}

std::optional<QString> shownIfNotUtf8(const QByteArray &bytes)
{
    QString shown;
    bool unreadable = false;
    for (qsizetype at = 0; at < bytes.size();) {
        if (const auto character = characterAt(bytes, at)) {
            shown += withControlCharactersShown(character->first);
            at += character->second;
            continue;
        }
        // Just one byte is given up, so the next gets its own try: 61 E4 62 comes out as a\xE4b.
        shown += shownBytes(QByteArrayView(bytes).sliced(at, 1));
        unreadable = true;
        ++at;
    }
    return unreadable ? std::optional(shown) : std::nullopt;
}

QString unreadableNameMessage(const QString &shownName)
{
    return u"The name "_s + shownName
           + u" is not UTF-8, so this editor cannot open the file: rename it and try again."_s;
}

} // namespace files
