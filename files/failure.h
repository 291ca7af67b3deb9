#pragma once

#include <QString>

#include <stdexcept>

namespace files {

/// The one failure type of the editor: a one-line description a player can understand.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &description)
        : std::runtime_error(description.toStdString())
        , m_description(description)
    {
    }

    [[nodiscard]] const QString &description() const noexcept { return m_description; }

private:
    QString m_description;
};

} // namespace files
