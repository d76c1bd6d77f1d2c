#pragma once
// The settings window: the layout of the document windows, French typography while typing, and
// the typing shortcuts with the ready-made sets (each row's colour chosen with the app's colour
// button: the main palette and "Autres couleurs…"). It has no OK button: every change goes into
// the shared Reglages at once (which writes it to the user defaults), and the open windows
// follow it. Escape closes it. Once the window system has framed it, its frame stays within the
// screen's available area (lower when the frame is taller than foreseen), also as it grows.
//
//   VueReglages::montrer();             // the one settings window, brought to the front
//   VueReglages vue(reglages);          // on given settings (tests)
//
// Main thread.

#include <QColor>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class Reglages;
struct Raccourci;

namespace BramwelUI {
class PillButton;
class SegmentedRow;
}

class VueReglages : public QWidget {
    Q_OBJECT
public:
    // Width of the window, padding included (points).
    static constexpr int Largeur = 520;

    explicit VueReglages(Reglages &reglages, QWidget *parent = nullptr);
    ~VueReglages() override;

    // The settings window of the process on the shared settings, made on first use and shown.
    static VueReglages *montrer();

    // The six hexadecimal digits of a colour: its sRGB components × 255 cut towards zero,
    // "%02X%02X%02X" (a colour without sRGB form gives the text colour's).
    static QString hexadecimal(const QColor &couleur);

    // ---- what the window shows (tests) -----------------------------------------------------------
    BramwelUI::SegmentedRow *choixDisposition() const { return m_disposition; }
    // The look of the windows: "Comme le bureau", "Claire", "Sombre".
    BramwelUI::SegmentedRow *choixApparence() const { return m_apparence; }
    QCheckBox *typographie() const { return m_typographie; }
    // "Réduire les animations": short fades in place of springs and slides.
    QCheckBox *reduireAnimations() const { return m_animations; }
    BramwelUI::PillButton *boutonAjouter() const { return m_ajouter; }
    BramwelUI::PillButton *boutonLots() const { return m_lots; }
    // What scrolls when the screen is lower than the window's content.
    QScrollArea *defilement() const { return m_defilement; }
    // The rows of the shortcut list, in list order.
    QList<QWidget *> lignes() const;

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void reconstruireLignes();
    void ajuster();
    // Brings the frame back within the screen's available area (made lower first when it is
    // higher than that area).
    void garderSurEcran();
    QWidget *ligne(const Raccourci &r);
    void modifier(const QUuid &id, const std::function<void(Raccourci &)> &changement);
    void actualiserLots();

    Reglages &m_reglages;
    QScrollArea *m_defilement = nullptr;
    BramwelUI::SegmentedRow *m_disposition = nullptr;
    BramwelUI::SegmentedRow *m_apparence = nullptr;
    QCheckBox *m_typographie = nullptr;
    QCheckBox *m_animations = nullptr;
    QVBoxLayout *m_lignes = nullptr;
    QList<QUuid> m_ids;  // the shortcuts the rows show, in order
    BramwelUI::PillButton *m_ajouter = nullptr;
    BramwelUI::PillButton *m_lots = nullptr;
    bool m_ecriture = false;  // a change of this window is being written
    int m_verificationsCadre = 0;  // moves still checked after the window shows
};
