#pragma once
// A titled picker that shows its choices as a segmented row when the width
// allows and as a menu otherwise, and a row of buttons that stacks vertically
// when it has no room. The segments form one capsule, the chosen one filled
// with the palette's accent (highlight).
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QBoxLayout;

namespace BramwelUI {

class SegmentedRow : public QWidget {
    Q_OBJECT
public:
    SegmentedRow(const QString &title, const QStringList &choices, int current = 0, QWidget *parent = nullptr);
    int currentIndex() const { return current_; }
    void setCurrentIndex(int i);
    QStringList choices() const;
    // Replaces the choices and shows current among them, without a signal.
    void setChoices(const QStringList &choices, int current);
    // A hidden title still names the picker for accessibility.
    void setTitleVisible(bool visible);
    // True while the segmented form is shown, false for the menu form.
    bool isSegmented() const { return segmented_; }
    QWidget *segmentedForm() const { return segments_; }
    QComboBox *menuForm() const { return menu_; }
    QSize minimumSizeHint() const override;

signals:
    void currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *e) override;

private:
    void choose();
    void styleSegments();
    void addSegment(const QString &choice, int i);
    void placeSegments();
    QLabel *title_;
    QWidget *segments_;
    QButtonGroup *group_;
    QComboBox *menu_;
    int current_ = 0;
    bool segmented_ = true;
};
inline SegmentedRow *adaptivePicker(const QString &title, const QStringList &choices, int current = 0,
                                    QWidget *parent = nullptr)
{
    return new SegmentedRow(title, choices, current, parent);
}

class ButtonRow : public QWidget {
    Q_OBJECT
public:
    explicit ButtonRow(const QList<QWidget *> &content, QWidget *parent = nullptr);
    bool isHorizontal() const { return horizontal_; }
    // Width the content needs side by side.
    int horizontalWidth() const;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void arrange(int width);
    QBoxLayout *layout_;
    QList<QWidget *> content_;
    bool horizontal_ = true;
};

} // namespace BramwelUI
