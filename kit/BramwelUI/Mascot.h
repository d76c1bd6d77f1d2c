#pragma once
// The mascot: a small body with two capsule eyes that follow the pointer,
// glance around, blink, show moods (hearts, arches) and jump with squash and
// stretch. Counters joy and love make it react at each change; bouncing keeps
// it jumping; lookAt fixes its gaze; ciel tints its body.
#include "kit/BramwelUI/Clock.h"
#include "kit/BramwelUI/Hints.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QVector>
#include <QWidget>
#include <functional>
#include <optional>


namespace BramwelUI {

struct MascotBody {
    std::function<QPainterPath(const QRectF &)> shape;
    double aspect = 1;      // width ÷ height of the body frame
    double eyeWidth = 0, eyeHeight = 0, eyeGap = 0;
    double eyeY = 0;        // eye row offset from the centre, fraction of size, negative = up
    double outline = 0;     // stroke width, fraction of size (0 = none)

    struct SuiteEyes {
        static constexpr double width = 25.0 / 206;
        static constexpr double height = 47.5 / 206;
        static constexpr double gap = 12.5 / 206;
    };
    static const MascotBody &round();
};

struct JumpPose {
    double offset = 0;   // fraction of size, negative = up
    double scale = 1;    // vertical scale
    double eyeDrop = 0;  // fraction of size, positive = down
};

class Bulle : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPointF gaze READ gaze WRITE setGaze)
public:
    enum class Mood { normal, happy, love };
    enum class JumpKind { hop, drop };

    explicit Bulle(double size = 40, int joy = 0, int love = 0, bool bouncing = false,
                   MascotBody body = MascotBody::round(), std::optional<QPointF> lookAt = std::nullopt,
                   std::optional<QVector<QColor>> ciel = std::nullopt, QWidget *parent = nullptr);
    ~Bulle() override;

    // Inputs. The first value triggers nothing; every later change does.
    void setJoy(int joy);
    void setLove(int love);
    void setBouncing(bool on);
    void setLookAt(std::optional<QPointF> point);
    void setCiel(std::optional<QVector<QColor>> ciel);
    int joy() const { return joy_; }
    int love() const { return love_; }
    bool bouncing() const { return bouncing_; }
    double bodySize() const { return size_; }

    // View state.
    QPointF gaze() const { return gaze_; }
    void setGaze(const QPointF &g);
    bool isBlinking() const { return blink_; }
    Mood mood() const { return mood_; }
    bool isJumping() const { return jumpStart_.has_value(); }
    JumpKind jumpKind() const { return jumpKind_; }
    JumpPose currentPose() const;

    void react(Mood mood);
    // Sets a mood or the eyes' state at once, without reaction (previews).
    void setMood(Mood m) { mood_ = m; update(); }
    void setBlink(bool on) { blink_ = on; update(); }
    void jump(JumpKind kind);

    // The pure parts.
    static JumpPose jumpPose(JumpKind kind, double elapsed);
    static double jumpDuration(JumpKind kind);
    // Gaze toward a pointer dx, dy points away from the centre (y downward):
    // direction times min(distance / 140, 1).
    static QPointF gazeToward(double dx, double dy);
    static QPainterPath heartEye(const QRectF &r);
    static QPainterPath happyEye(const QRectF &r);
    // Gradient stops of the body for sky colours (two or more), the middle of
    // three at 0.55; empty when the body uses the accent colour.
    static QGradientStops fillStops(const std::optional<QVector<QColor>> &ciel);
    // Eye gap (fraction of size) by mood.
    static double eyeGapFor(Mood mood);

    static constexpr double glanceX[5] = {-1, -0.5, 0.3, 0.8, 1};
    static constexpr double glanceY[4] = {-0.3, 0, 0, 0.3};

    QSize sizeHint() const override;
    // The body frame at rest inside the widget.
    QRectF bodyRect() const;
    // Paints the mascot with a pose into a painter (used by the widget and the gallery).
    void paintMascot(QPainter &p, const JumpPose &pose) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    void gazeTick();
    void bounceTick();
    void scheduleGaze();
    // Seconds of kit time since the mascot was made.
    double now() const { return (Clock::nowMs() - bornMs_) / 1000.0; }

    double size_;
    int joy_;
    int love_;
    bool bouncing_;
    MascotBody body_;
    std::optional<QPointF> lookAt_;
    std::optional<QVector<QColor>> ciel_;
    ScreenAnchor anchor_;

    QPointF gaze_{0.3, 0};
    bool blink_ = false;
    Mood mood_ = Mood::normal;
    std::optional<double> jumpStart_;
    JumpKind jumpKind_ = JumpKind::hop;

    qint64 bornMs_ = Clock::nowMs();
    ClockTimer *frame_;      // redraws every frame while jumping
    ClockTimer *gazeTimer_;  // the gaze and blink loop
    ClockTimer *bounce_;     // the bounce loop
    QPoint lastPointer_;
    double lastMove_ = -1e9;
    double nextGlance_ = 0;
    double nextBlink_ = 0;
    bool reducedOnce_ = false;
};

} // namespace BramwelUI
