#pragma once
// Notices: short messages (success, error, information) posted into one
// process-wide queue and shown one at a time by a toast with the mascot; and
// the commit field, a labelled text field that hands its text back when the
// edit ends (or at every keystroke in live mode).
#include "kit/BramwelUI/Motion.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace BramwelUI {

class Bulle;
class ClockTimer;
class IconButton;
class PillButton;

struct Notice {
    enum class Kind { success, error, info };
    QUuid id = QUuid::createUuid();
    Kind kind = Kind::info;
    QString title;
    std::optional<QString> detail;
    std::optional<QUrl> reveal;

    Notice(Kind kind, QString title, std::optional<QString> detail = std::nullopt,
           std::optional<QUrl> reveal = std::nullopt)
        : kind(kind), title(std::move(title)), detail(std::move(detail)), reveal(std::move(reveal)) {}
    // Equal when the ids are equal.
    bool operator==(const Notice &o) const { return id == o.id; }
    bool operator!=(const Notice &o) const { return id != o.id; }
};

class Notices : public QObject {
    Q_OBJECT
public:
    static Notices &shared();
    Notices() = default;

    QList<Notice> pending() const { return pending_; }
    // Notifies only when the list changes (ids and order).
    void setPending(const QList<Notice> &list);
    void post(const Notice &n);
    void success(const QString &title, std::optional<QString> detail = std::nullopt,
                 std::optional<QUrl> reveal = std::nullopt);
    void error(const QString &title, std::optional<QString> detail = std::nullopt);
    void error(const QString &title, const std::exception &e);
    void info(const QString &title, std::optional<QString> detail = std::nullopt);
    // The oldest pending notice, removed; none when the queue is empty.
    std::optional<Notice> takeNext();

signals:
    void pendingChanged();

private:
    QList<Notice> pending_;
};

// The toast: a capsule at the bottom centre of its parent, slid up while shown.
class NoticeToast : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double presence READ presence WRITE setPresence)
public:
    explicit NoticeToast(QWidget *parent = nullptr, Notices *notices = &Notices::shared());

    void showNext();
    // Hides the toast (close button, timer); the widget itself stays in its
    // window. Note: this hides QWidget::hide for callers holding a NoticeToast.
    void hide();
    // Shows a notice at once, without taking it from the queue nor timers (previews).
    void preview(const Notice &n);
    bool isShown() const { return shown_; }
    const std::optional<Notice> &current() const { return current_; }
    int love() const { return love_; }
    Bulle *mascot() const { return mascot_; }
    PillButton *revealButton() const { return reveal_; }
    IconButton *closeButton() const { return close_; }
    Animation lastAnimation() const { return lastAnimation_; }
    // Seconds a notice of that kind stays up.
    static double displaySeconds(Notice::Kind k) { return k == Notice::Kind::error ? 9 : 5; }
    // Offset from the resting place (negative = up): −24 shown, +140 hidden.
    static double offsetFor(double presence) { return 140 + (-24 - 140) * presence; }

    double presence() const { return presence_; }
    void setPresence(double p);
    // Opens the file viewer on a file; replaceable (tests).
    void setRevealHandler(std::function<void(const QUrl &)> handler) { revealHandler_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void place();
    void recolour();
    void fill(const Notice &n);
    void updateMascotLove();
    bool windowIsKey() const;

    Notices *notices_;
    std::optional<Notice> current_;
    bool shown_ = false;
    int love_ = 0;
    double presence_ = 0;
    ClockTimer *hideTask_ = nullptr;
    Animation lastAnimation_;
    int lastCount_ = 0;
    Bulle *mascot_;
    QLabel *title_;
    QLabel *detail_;
    PillButton *reveal_;
    IconButton *close_;
    QPointer<QWidget> watchedWindow_;
    std::function<void(const QUrl &)> revealHandler_;
};

// The kit's field chrome: rounded rectangle of radius 16 in surface, a 1.5 pt
// accent border while focused, else a 1 pt hairline; 12 / 7 padding.
class QuenzelField : public QFrame {
    Q_OBJECT
    Q_PROPERTY(double focusLevel READ focusLevel WRITE setFocusLevel)
public:
    explicit QuenzelField(QWidget *editor, QWidget *parent = nullptr);
    bool isFocused() const { return focused_; }
    QWidget *editor() const { return editor_; }
    double borderWidth() const { return focused_ ? 1.5 : 1.0; }
    // The border's way from the unfocused look (0) to the focused one (1):
    // a change of focus moves it over a 0.12 s ease-out.
    double focusLevel() const { return focusLevel_; }
    void setFocusLevel(double level);

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *editor_;
    bool focused_ = false;
    double focusLevel_ = 0;
};

class CommitField : public QWidget {
    Q_OBJECT
public:
    CommitField(const QString &title, const QString &value, std::optional<QString> prompt, Qt::Orientation axis,
                bool live, std::function<void()> endEdit, std::function<void(const QString &)> commit,
                QWidget *parent = nullptr);

    QString value() const { return value_; }
    // The caller's value changed: shown unless an edit is in progress.
    void setValue(const QString &v);
    QString text() const;
    void setText(const QString &t);
    bool isFocused() const;
    QWidget *editor() const;
    QuenzelField *chrome() const { return chrome_; }
    void finish();

protected:
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void textEdited();
    // The vertical field is as tall as its lines.
    void fitLines();

    QString title_;
    QString value_;
    bool live_;
    std::function<void()> endEdit_;
    std::function<void(const QString &)> commit_;
    QLabel *label_;
    QLineEdit *line_ = nullptr;
    QPlainTextEdit *area_ = nullptr;
    QuenzelField *chrome_;
    bool settingText_ = false;
};

} // namespace BramwelUI
