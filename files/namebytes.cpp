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
    for (qsizetype length = 1; length <= longestCharacter && start + length <= bytes.size(); ++length) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString character = decoder(QByteArrayView(bytes).sliced(start, length));
        if (!decoder.hasError() && !character.isEmpty())
            return std::pair{character, length};
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> shownIfNotUtf8(const QByteArray &bytes)
{
    QString shown;
    bool unreadable = false;
    for (qsizetype at = 0; at < bytes.size();) {
        if (const auto character = characterAt(bytes, at)) {
            shown += character->first;
            at += character->second;
            continue;
        }
        shown += u"\\x"_s + QString::number(static_cast<uchar>(bytes[at]), 16).toUpper().rightJustified(2, u'0');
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
