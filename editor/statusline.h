#pragma once

#include <QLabel>

namespace editor {

/// The status line: a label of fixed size that shortens a long path in the middle when it
/// paints, while its text stays whole.
class StatusLine final : public QLabel
{
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent = nullptr);

    /// Shows the text, and offers it whole as the tooltip and to screen readers, whose name for
    /// the status line is its text.
    void setStatus(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace editor
