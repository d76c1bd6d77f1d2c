#pragma once
// The column at the right of the document window's pages: it holds one panel at a time (the
// comments panel or the settings column), or none. A panel that comes in slides from the
// window's trailing edge while it fades in; one that goes slides out and fades the same way (its
// picture does: the panel itself is gone at once). The column's width follows, so the pages
// make room as the panel moves. The motion is the kit's quick spring, or a plain 0.15 s ease-out
// when the user asked for reduced motion; without a visible window the change is immediate.
// What callers see (panneau(), the panel's widget) changes at once; only the drawing moves.
//
//   colonne->montrer(new PanneauCommentaires(editeur));   // the previous panel is deleted
//   colonne->montrer(nullptr);                            // empty: the column closes
//
// Main thread.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

class ColonneLaterale : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double progres READ progres WRITE setProgres)
public:
    explicit ColonneLaterale(QWidget *parent = nullptr);
    ~ColonneLaterale() override;

    // Puts panneau in the column (its width is its fixed width, or its size hint's) in place of
    // the panel there, which is deleted (later, as it may be what asked for the change). Null
    // empties the column. The same panel again changes nothing.
    void montrer(QWidget *panneau);
    QWidget *panneau() const { return m_panneau; }
    // A change is being drawn.
    bool enMouvement() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    double progres() const { return m_progres; }
    void setProgres(double progres);

signals:
    // The drawing of the last change reached its end.
    void mouvementTermine();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int largeurDe(QWidget *panneau) const;
    void placer();
    void terminer();

    QPointer<QWidget> m_panneau;
    QPixmap m_sortant;          // the picture of the panel that left, while it moves out
    int m_largeurDepart = 0;    // the column's width when the change began
    int m_largeurCible = 0;     // its width at the end
    double m_progres = 1;       // 0 at the start of a change, 1 at its end
    QPointer<QVariantAnimation> m_animation;
};
