#pragma once
// The small face drawn beside an emote, 34 x 34 logical pixels; it ignores the mouse.
#include <QString>
#include <QWidget>

namespace velkora {

class EmoteBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr double SIZE = 34;

    explicit EmoteBadge(const QString& code = QStringLiteral("ready"), QWidget* parent = nullptr);
    const QString& code() const { return code_; }
    void set_code(const QString& code);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString code_;
};

} // namespace velkora
