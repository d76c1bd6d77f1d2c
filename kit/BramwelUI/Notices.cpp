/*
 * Queues notices and shows them one at a time in a toast at the bottom of its parent, and provides
 * two text field widgets. A change in the queue's length leads the toast to showNext(), which
 * takes a notice only while its window is active and no other is shown; hide() later makes way for
 * the next. The toast fades by its presence value and is not hidden as a widget. CommitField puts
 * an editor into a QuenzelField, which draws the chrome, and reports text through callbacks,
 * leaving it to the owner to adopt it.
 */
#include "kit/BramwelUI/Notices.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Mascot.h"
#include "kit/BramwelUI/Resources.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include "kit/BramwelUI/Clock.h"
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace BramwelUI {

// ---- Notices --------------------------------------------------------------

Notices &Notices::shared()
{
    // Made at the first call and never deleted, so references to it stay valid until the process
    // ends.
    static Notices *n = new Notices;
    return *n;
}

void Notices::setPending(const QList<Notice> &list)
{
    // An equal list sends no signal, so setting the same state again does not wake the toast.
    // post() has no such test: the same notice posted twice is queued twice.
    if (list == pending_) return;
    pending_ = list;
    emit pendingChanged();
}

void Notices::post(const Notice &n)
{
    pending_.append(n);
    emit pendingChanged();
}

void Notices::success(const QString &title, std::optional<QString> detail, std::optional<QUrl> reveal)
{
    post(Notice(Notice::Kind::success, title, std::move(detail), std::move(reveal)));
}

void Notices::error(const QString &title, std::optional<QString> detail)
{
    post(Notice(Notice::Kind::error, title, std::move(detail)));
}

void Notices::error(const QString &title, const std::exception &e)
{
    post(Notice(Notice::Kind::error, title, QString::fromUtf8(e.what())));
}

void Notices::info(const QString &title, std::optional<QString> detail)
{
    post(Notice(Notice::Kind::info, title, std::move(detail)));
}

std::optional<Notice> Notices::takeNext()
{
    if (pending_.isEmpty()) return std::nullopt;
    Notice n = pending_.takeFirst();
    // Sent before the caller has the notice in hand, so directly connected handlers run inside
    // this call. NoticeToast::showNext prepares its count for that.
    emit pendingChanged();
    return n;
}

// ---- NoticeToast ----------------------------------------------------------

namespace {
// Draws the toast scaled about its bottom centre and faded: 0.8 and 0 when
// hidden, 1 and 1 when shown.
class PresenceEffect : public QGraphicsEffect {
public:
    explicit PresenceEffect(QObject *parent) : QGraphicsEffect(parent) {}
    void setPresence(double p)
    {
        // A bouncy spring overshoots 1. The clamp keeps the toast from growing beyond full size;
        // NoticeToast::place() still works with the unclamped value.
        presence_ = std::clamp(p, 0.0, 1.0);
        update();
    }
    // Half presence gives 0.9.
    double scale() const { return 0.8 + 0.2 * presence_; }

protected:
    void draw(QPainter *painter) override
    {
        if (presence_ <= 0) return;
        QPoint offset;
        const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        // The pixmap may hold more pixels than points on a dense screen; the base point has to be
        // worked out in points.
        const QSizeF size = pm.deviceIndependentSize();
        const QPointF base(offset.x() + size.width() / 2, offset.y() + size.height());
        painter->save();
        // Multiplied, so an opacity already set on the painter still counts.
        painter->setOpacity(painter->opacity() * presence_);
        painter->translate(base);
        painter->scale(scale(), scale());
        painter->translate(-base);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(offset, pm);
        painter->restore();
    }

private:
    double presence_ = 0;
};
} // namespace

NoticeToast::NoticeToast(QWidget *parent, Notices *notices) : QWidget(parent), notices_(notices)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(14);
    mascot_ = new Bulle(40, 0, 0, false, MascotBody::round(), std::nullopt, std::nullopt, this);
    row->addWidget(mascot_, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(this);
    title_->setFont(quenzelText(15, 400));
    detail_ = new QLabel(this);
    detail_->setFont(quenzelText(11, 400));
    detail_->setWordWrap(true);
    detail_->setMaximumWidth(360);
    title_->setMaximumWidth(360);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    row->addLayout(texts);
    reveal_ = new PillButton(kitString("notices.reveal"), ButtonStyle::pill(), this);
    row->addWidget(reveal_, 0, Qt::AlignVCenter);
    close_ = new IconButton(QStringLiteral("close-circle"), kitString("notices.close"), ButtonStyle::iconMuted(), this);
    row->addWidget(close_, 0, Qt::AlignVCenter);
    setAccessibleName(QString());
    reveal_->hide();

    // Kept in a member, so it can be replaced. The click handler below checks that there is a
    // notice, an address and a handler before calling it.
    revealHandler_ = [](const QUrl &url) {
        // Only a local file: its folder opens in the file viewer.
        if (!url.isLocalFile()) return;
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absolutePath()));
    };
    connect(reveal_, &QAbstractButton::clicked, this, [this] {
        if (current_ && current_->reveal && revealHandler_) revealHandler_(*current_->reveal);
    });
    connect(close_, &QAbstractButton::clicked, this, &NoticeToast::hide);

    hideTask_ = new ClockTimer(this);
    hideTask_->setSingleShot(true);
    connect(hideTask_, &ClockTimer::timeout, this, &NoticeToast::hide);

    // Taken before connecting: notices already waiting do not count as a change. They are picked
    // up by the showNext that showEvent schedules.
    lastCount_ = int(notices_->pending().size());
    connect(notices_, &Notices::pendingChanged, this, [this] {
        const int n = int(notices_->pending().size());
        // Compares only the number of notices, so a list replaced by another of the same length
        // starts nothing here.
        if (n != lastCount_) {
            lastCount_ = n;
            showNext();
        }
    });
    // The parent's resizes have to be watched, because the toast is placed by hand and not by a
    // layout.
    if (parent) parent->installEventFilter(this);
    // Creates the effect and starts out undrawn; as shown_ is still false, clicks pass through to
    // what lies below.
    setPresence(0);
}

bool NoticeToast::windowIsKey() const
{
    QWidget *w = window();
    return w && w->isActiveWindow();
}

void NoticeToast::setPresence(double p)
{
    presence_ = p;
    // Empty at the first call, which then installs the effect; the widget owns it from there on.
    auto *effect = dynamic_cast<PresenceEffect *>(graphicsEffect());
    if (!effect) {
        effect = new PresenceEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setPresence(p);
    // Follows shown_ and not p, so a toast that is fading out already lets clicks through while it
    // can still be seen.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown_);
    place();
}

void NoticeToast::place()
{
    QWidget *p = parentWidget();
    if (!p) return;
    // Uses the size hint and not the current size, so a new text is placed with its new measures.
    const QSize s = sizeHint();
    const int x = (p->width() - s.width()) / 2;
    const int y = int(std::lround(p->height() - s.height() + offsetFor(presence_)));
    setGeometry(x, y, s.width(), s.height());
}

bool NoticeToast::eventFilter(QObject *o, QEvent *e)
{
    if (o == parentWidget() && e->type() == QEvent::Resize) place();
    // Put off to the event loop, so that showNext asks for the active window after this event has
    // been dealt with. This is what brings up notices that were posted while the window was
    // inactive.
    if (o == watchedWindow_ && (e->type() == QEvent::WindowActivate || e->type() == QEvent::ActivationChange))
        QTimer::singleShot(0, this, &NoticeToast::showNext);
    return false;
}

void NoticeToast::showEvent(QShowEvent *)
{
    // The toast may be shown in another window than before, so the filter moves along. When the
    // toast is itself the window, it installs no filter on itself.
    if (window() != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        if (watchedWindow_ && watchedWindow_ != this) watchedWindow_->installEventFilter(this);
    }
    QTimer::singleShot(0, this, &NoticeToast::showNext);
}

void NoticeToast::fill(const Notice &n)
{
    title_->setText(n.title);
    // Hidden parts take no room in the layout, so visibility and texts come first and the
    // measuring in adjustSize() and place() last.
    detail_->setVisible(n.detail.has_value());
    detail_->setText(n.detail.value_or(QString()));
    reveal_->setVisible(n.reveal.has_value());
    recolour();
    adjustSize();
    place();
    update();
}

void NoticeToast::recolour()
{
    // The muted ink is written into the label's palette as a fixed colour, so it has to be
    // resolved again when the window turns light or dark; changeEvent does that. It changes the
    // label's palette and not the toast's, so it does not call itself again.
    QPalette pal = detail_->palette();
    pal.setColor(QPalette::WindowText, Color::inkMuted().resolve(Appearance::isDark(this)));
    detail_->setPalette(pal);
}

void NoticeToast::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::PaletteChange) recolour();
    QWidget::changeEvent(e);
}

void NoticeToast::updateMascotLove()
{
    mascot_->setLove(current_ && current_->kind == Notice::Kind::success ? love_ : 0);
}

void NoticeToast::showNext()
{
    // A notice that cannot be shown now stays in the queue. The window's activation or the end of
    // the current notice leads back here.
    if (!windowIsKey() || shown_) return;
    // Taking changes the count: the change handler must not start a second show.
    lastCount_ = std::max(0, int(notices_->pending().size()) - 1);
    // takeNext signals while shown_ is still false, so only the count set above stops the handler
    // from taking another notice. With three waiting, lastCount_ is 2, the handler also counts 2
    // and does nothing.
    std::optional<Notice> n = notices_->takeNext();
    // Counted again, as other listeners may have changed the queue during the signal.
    lastCount_ = int(notices_->pending().size());
    if (!n) return;
    current_ = *n;
    fill(*n);
    shown_ = true;
    updateMascotLove();
    lastAnimation_ = Motion::adapt(Motion::bouncy(), Motion::reduceMotion());
    Motion::animate(this, "presence", 1.0, lastAnimation_);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (n->kind == Notice::Kind::success) {
        // The mascot reacts to a change of the counter, so raising it starts the hearts, a quarter
        // of a second into the entrance. The kind is checked again at that moment, by
        // updateMascotLove.
        Clock::after(250, this, [this] {
            ++love_;
            updateMascotLove();
        });
    }
    hideTask_->start(int(displaySeconds(n->kind) * 1000));
}

// Shows a notice at full presence without queue, animation or timer, so it stays until hide() is
// called.
void NoticeToast::preview(const Notice &n)
{
    current_ = n;
    fill(n);
    shown_ = true;
    setPresence(1);
}

// Stands in for QWidget's hide: the widget stays visible and merely fades to presence 0. shown_
// turns false at once, so a notice posted during the exit is taken straight away, and the delayed
// showNext then finds it shown and returns. The exit spring lasts about 0.57 s, longer than the
// 0.35 s wait; animate() lets the next entrance start from the presence reached by then.
void NoticeToast::hide()
{
    hideTask_->stop();
    shown_ = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    lastAnimation_ = Motion::adapt(Motion::snappy(), Motion::reduceMotion());
    Motion::animate(this, "presence", 0.0, lastAnimation_);
    // The content stays while it leaves; the next notice comes 0.35 s later.
    Clock::after(350, this, [this] { showNext(); });
}

void NoticeToast::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    const QRectF r(rect());
    detail::fillCapsule(p, r, Color::surface().resolve(dark));
    // current_ is kept after hide(), so the border does not change its colour during the exit.
    const bool error = current_ && current_->kind == Notice::Kind::error;
    detail::strokeCapsuleInside(p, r, (error ? Color::danger() : Color::brandAccent()).resolve(dark));
}

// ---- QuenzelField ---------------------------------------------------------

QuenzelField::QuenzelField(QWidget *editor, QWidget *parent) : QFrame(parent), editor_(editor)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(12, 7, 12, 7);
    l->addWidget(editor);
    // The focus belongs to the editor, while the border that shows it is drawn here.
    editor->installEventFilter(this);
    // No frame nor background of its own: the chrome draws them; the text
    // colour still comes from the window's palette.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) line->setFrame(false);
    if (auto *area = qobject_cast<QPlainTextEdit *>(editor)) {
        area->setFrameShape(QFrame::NoFrame);
        area->viewport()->setAutoFillBackground(false);
    }
    // Only Base is set in this otherwise empty palette, so the other roles are still inherited
    // from the parent.
    QPalette pal;
    pal.setColor(QPalette::Base, Qt::transparent);
    editor->setPalette(pal);
    editor->setAutoFillBackground(false);
}

bool QuenzelField::eventFilter(QObject *o, QEvent *e)
{
    if (o == editor_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        focused_ = e->type() == QEvent::FocusIn;
        Motion::animate(this, "focusLevel", focused_ ? 1.0 : 0.0, Animation::easeOut(0.12));
        update();
    }
    // The event is only observed; the editor must still get it to show its cursor.
    return false;
}

void QuenzelField::setFocusLevel(double level)
{
    focusLevel_ = std::clamp(level, 0.0, 1.0);
    update();
}

void QuenzelField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(Color::surface().resolve(dark));
    p.drawRoundedRect(r, 16, 16);
    // Hairline 1 pt unfocused, accent 1.5 pt focused, blended while the focus changes.
    const double k = focusLevel_;
    const double w = 1.0 + 0.5 * k;
    const QColor from = Color::hairline().resolve(dark), to = Color::brandAccent().resolve(dark);
    const QColor border = QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * k),
                                           float(from.greenF() + (to.greenF() - from.greenF()) * k),
                                           float(from.blueF() + (to.blueF() - from.blueF()) * k),
                                           float(from.alphaF() + (to.alphaF() - from.alphaF()) * k));
    QPen pen(border, w);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The frame is inset by half the pen's width so that the stroke is not cut off at the widget's
    // edge, and the radius shrinks by as much to keep the outer corner at 16. With full focus the
    // pen is 1.5, the inset 0.75 and the radius 15.25.
    p.drawRoundedRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2), 16 - w / 2, 16 - w / 2);
}

// ---- CommitField ----------------------------------------------------------

CommitField::CommitField(const QString &title, const QString &value, std::optional<QString> prompt,
                         Qt::Orientation axis, bool live, std::function<void()> endEdit,
                         std::function<void(const QString &)> commit, QWidget *parent)
    : QWidget(parent), title_(title), value_(value), live_(live), endEdit_(std::move(endEdit)),
      commit_(std::move(commit))
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(title, this);
    l->addWidget(label_);
    QWidget *ed;
    const QString placeholder = prompt.value_or(title);
    // Exactly one of line_ and area_ is created, and editor(), text() and setText() choose by
    // testing line_. The value is not put in here but in showEvent.
    if (axis == Qt::Horizontal) {
        line_ = new QLineEdit(this);
        line_->setPlaceholderText(placeholder);
        line_->setAccessibleName(title);
        connect(line_, &QLineEdit::textChanged, this, &CommitField::textEdited);
        connect(line_, &QLineEdit::returnPressed, this, &CommitField::finish);
        ed = line_;
    } else {
        area_ = new QPlainTextEdit(this);
        area_->setPlaceholderText(placeholder);
        area_->setAccessibleName(title);
        // Without this, Tab would be typed into the text instead of moving on to the next field.
        area_->setTabChangesFocus(true);
        area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(area_, &QPlainTextEdit::textChanged, this, &CommitField::textEdited);
        // Starts at one line and grows with the text.
        connect(area_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &CommitField::fitLines);
        ed = area_;
    }
    ed->installEventFilter(this);
    chrome_ = new QuenzelField(ed, this);
    chrome_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);   // as tall as its text
    l->addWidget(chrome_, 1);
    if (area_) fitLines();
}

void CommitField::fitLines()
{
    // The plain text layout measures the document in lines.
    const int lines = std::max(1, int(std::ceil(area_->document()->documentLayout()->documentSize().height())));
    const double margin = area_->document()->documentMargin();
    // Three lines with a spacing of 18 and a margin of 4 give 3 × 18 + 8 = 62. An empty text still
    // counts as one line.
    const int h = int(std::ceil(lines * QFontMetricsF(area_->font()).lineSpacing() + 2 * margin));
    // Skipped when nothing changes, as a new height lays the text out again and could lead back
    // here.
    if (area_->height() != h || area_->minimumHeight() != h) area_->setFixedHeight(h);
}

QWidget *CommitField::editor() const { return line_ ? static_cast<QWidget *>(line_) : area_; }

QString CommitField::text() const { return line_ ? line_->text() : area_->toPlainText(); }

void CommitField::setText(const QString &t)
{
    // The editors signal a change during setText too; the flag keeps textEdited from reporting the
    // owner's own value back as an edit.
    settingText_ = true;
    if (line_) line_->setText(t);
    else area_->setPlainText(t);
    settingText_ = false;
}

bool CommitField::isFocused() const { return editor()->hasFocus(); }

void CommitField::setValue(const QString &v)
{
    // Stored even during an edit, so finish() compares the typed text with the latest value.
    value_ = v;
    if (!isFocused()) setText(v);   // an edit in progress is not overwritten
}

void CommitField::textEdited()
{
    if (settingText_) return;
    const QString t = text();
    // The focus test limits live commits to what the user types. value_ is left alone here.
    if (live_ && isFocused() && t != value_ && commit_) commit_(t);
}

// Ends an edit on Return, on loss of focus and on hiding, so it can run several times for one
// edit. value_ changes only through setValue: an owner that does not hand the committed text back
// gets it again at the next call, for instance on Return and then on losing the focus. In live
// mode endEdit_ follows even when nothing changed.
void CommitField::finish()
{
    const QString t = text();
    if (t != value_ && commit_) commit_(t);
    if (live_ && endEdit_) endEdit_();
}

void CommitField::showEvent(QShowEvent *)
{
    // Each showing starts from the stored value, so text that the owner did not adopt is dropped.
    setText(value_);
}

void CommitField::hideEvent(QHideEvent *)
{
    // Commits what was typed before showEvent would overwrite it.
    finish();
}

bool CommitField::eventFilter(QObject *o, QEvent *e)
{
    if (o == editor() && e->type() == QEvent::FocusOut) finish();
    // The height is a multiple of the line spacing, so it has to follow the font.
    if (o == area_ && e->type() == QEvent::FontChange) fitLines();
    if (o == area_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Return submits; Shift-Return starts a new line.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ShiftModifier)) {
            finish();
            // Swallows the key so that no line break gets into the text. The single-line editor
            // needs no such case, as its returnPressed signal calls finish().
            return true;
        }
    }
    return false;
}

} // namespace BramwelUI
