#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace files {

/// A name as the system holds it, in `bytes`, where they are no UTF-8: Qt reads every name as
/// UTF-8 and puts a stand-in for each byte that is none, so that the name no longer leads to the
/// file. Answers the name as a player can find it again: the UTF-8 as it is, each other byte as
/// \xE4, and the control characters as withControlCharactersShown shows them. Empty where the
/// name is UTF-8 throughout.
[[nodiscard]] std::optional<QString> shownIfNotUtf8(const QByteArray &bytes);

/// `text` with each control character shown as the bytes of its UTF-8, as \x0A, \x1B or \xC2\x9B,
/// so that a name a message holds can neither break its one line nor reach the terminal as a
/// command: the C0 and C1 controls, DEL, and the line and paragraph separators. A name shown so
/// is shown so again unchanged.
[[nodiscard]] QString withControlCharactersShown(const QString &text);

/// What a player is told of a save whose name is no UTF-8, named as shownIfNotUtf8 shows it.
[[nodiscard]] QString unreadableNameMessage(const QString &shownName);

} // namespace files
