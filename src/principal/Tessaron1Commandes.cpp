// Commandes de la fenêtre principale : boutons de gauche, raccourcis, zone de notification,
// réduction et restauration, bascule de la relève et des filtres, menu de fermeture, veille.
#include "IconeTray.h"
#include "Tessaron1.h"
#include "Veille.h"
#include "dialogues/Logo.h"
#include "dialogues/Tessaron7.h"
#include "filtres/Tessaronrejets.h"
#include "dialogues/Tessaron4.h"
#include "donnees/Chaines.h"
#include "donnees/Cp1252.h"
#include "moteur/pop3/ClientPop3.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Text tool button with a permanent frame (autoRaise off) and at least 28 pixels wide; the tip
// text also goes to the status bar.
QToolButton* bouton(QWidget* parent, const QString& texte, const QString& bulle) {
    auto* b = new QToolButton(parent);
    b->setText(texte);
    b->setToolTip(bulle);
    b->setStatusTip(bulle);
    b->setAutoRaise(false);
    b->setMinimumWidth(28);
    return b;
}

} // namespace

void TForm1::construireCommandes(QGridLayout* disposition) {
    auto* aide = bouton(this, QStringLiteral("?"), QStringLiteral("<F1> = Aide"));
    // Focus returns to the message list before the help opens, with no topic, on the main help
    // page.
    connect(aide, &QToolButton::clicked, this, [this] {
        DonnerFocusListeMessages();
        afficherAideEnLigne();
    });
    auto* messagerie =
        bouton(this, QStringLiteral("@"), QStringLiteral("Lance le client de messagerie <Ctrl>L"));
    connect(messagerie, &QToolButton::clicked, this, [this] { LancerClientMessagerie(); });
    // Checkable; clicked(bool) passes the new checked state, which BasculerFiltres stores in the
    // parameters.
    boutonFiltres_ = bouton(this, QStringLiteral("Filtres"), QStringLiteral("Filtres activés/désactivés"));
    boutonFiltres_->setCheckable(true);
    boutonFiltres_->setChecked(etat_.Parametres.FiltresActifs);
    connect(boutonFiltres_, &QToolButton::clicked, this, [this](bool enfonce) { BasculerFiltres(enfonce); });
    boutonScrutation_ =
        bouton(this, QStringLiteral("Relève"),
               QStringLiteral("Active (F8) / Désactive (F7) le recensement programmé des boîtes"));
    boutonScrutation_->setCheckable(true);
    // Starts pressed; appliquerEtatScrutation keeps it in step with etat_.ScrutationActive.
    boutonScrutation_->setChecked(true);
    connect(boutonScrutation_, &QToolButton::clicked, this,
            [this](bool enfonce) { BasculerScrutation(enfonce); });
    // Tab indexes of the filter window: 0, 1 and 2 for sender, subject and recipient, 5 for
    // history, the same values as F2, Shift+F2, Ctrl+F2 and F9 in construireRaccourcis.
    const struct {
        const char* texte;
        const char* bulle;
        int onglet;
    } gestionnaire[] = {{"Exp.", "Filtres par expéditeur <F2>", 0},
                        {"Sujet", "Filtres par sujet <Maj><F2>", 1},
                        {"Dest.", "Filtres par destinataire <Ctrl><F2>", 2},
                        {"Hist.", "Historique des rejets et suppressions <F9>", 5}};
    boutonVider_ =
        bouton(this, QStringLiteral("Vider"), QStringLiteral("Vide la liste des messages <Ctrl> V"));
    // Starts disabled; ViderListe disables it again after emptying the list.
    boutonVider_->setEnabled(false);
    connect(boutonVider_, &QToolButton::clicked, this, [this] { ViderListe(); });
    std::vector<QToolButton*> boutons = {aide, messagerie, boutonFiltres_, boutonScrutation_};
    for (const auto& g : gestionnaire) {
        auto* b = bouton(this, QString::fromUtf8(g.texte), QString::fromUtf8(g.bulle));
        // Copied into a local so the lambda captures the int by value and keeps nothing tied to
        // the loop's array element.
        const int onglet = g.onglet;
        connect(b, &QToolButton::clicked, this, [this, onglet] { ouvrirGestionnaireFiltres(onglet); });
        boutons.push_back(b);
    }
    boutons.push_back(boutonVider_);
    // Sous le bouton "Interroger" (première ligne), trois boutons par ligne : le panneau est bas.
    constexpr int kParLigne = 3;
    // Nine buttons: index i goes to row 1 + i/3, column i%3, so help lands at (1,0), the history
    // button at (3,0) and Vider at (3,2).
    for (std::size_t i = 0; i < boutons.size(); ++i) {
        boutons[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        disposition->addWidget(boutons[i], 1 + static_cast<int>(i) / kParLigne,
                               static_cast<int>(i) % kParLigne);
    }
    // 1 + ceil(9/3) = 4, the first empty row; its stretch takes the spare height so the buttons
    // stay packed at the top.
    disposition->setRowStretch(1 + (static_cast<int>(boutons.size()) + kParLigne - 1) / kParLigne, 1);
}

// Le logo et l'étiquette dessous, à gauche des commandes : un clic ouvre « A propos ».
void TForm1::construireLogo(QBoxLayout* disposition) {
    logo_ = new QToolButton(this);
    logo_->setIcon(QIcon(LogoTessaron(48)));
    logo_->setIconSize(QSize(48, 48));
    logo_->setAutoRaise(true);
    const QString bulle = QStringLiteral("A propos de Tessaron");
    logo_->setToolTip(bulle);
    logo_->setStatusTip(bulle);
    connect(logo_, &QToolButton::clicked, this, [this] { OuvrirAPropos(); });
    etiquetteLogo_ = new QLabel(QStringLiteral("Tessaron"), this);
    etiquetteLogo_->setAlignment(Qt::AlignHCenter);
    QFont petite = etiquetteLogo_->font();
    // The caption is drawn at 85 % of the default point size.
    petite.setPointSizeF(petite.pointSizeF() * 0.85);
    etiquetteLogo_->setFont(petite);
    auto* colonne = new QVBoxLayout;
    colonne->setSpacing(0);
    colonne->addWidget(logo_, 0, Qt::AlignHCenter);
    colonne->addWidget(etiquetteLogo_);
    // The stretch keeps the logo and its caption at the top of the column.
    colonne->addStretch();
    disposition->addLayout(colonne);
}

void TForm1::construireTray() {
    tray_ = new IconeTray(this);
    menuTray_ = new QMenu(this);
    // F5 calls the same action.
    menuTray_->addAction(QStringLiteral("&Interroger tout"), this, [this] { scrutation_->Button1Click(); });
    QAction* restaurer = menuTray_->addAction(QStringLiteral("&Restaurer"), this, [this] { Restaurer(); });
    // The default action, in bold, is the one a restore request runs.
    menuTray_->setDefaultAction(restaurer);
    menuTray_->addAction(QStringLiteral("&Plein écran"), this, [this] { PleinEcran(); });
    entreeScrutation_ =
        menuTray_->addAction(ChaineQ(1055), this, [this] { BasculerScrutation(!etat_.ScrutationActive); });
    menuTray_->addSeparator();
    menuTray_->addAction(QStringLiteral("&Quitter"), this, [this] {
        // quitter_ is set before close() so closeEvent quits instead of showing the close menu.
        quitter_ = true;
        close();
    });
    tray_->DefinirMenu(menuTray_);
    connect(tray_, &IconeTray::Clic, this, [this] { Restaurer(); });
    tray_->Montrer();
    // Built after the tray, before the sleep watcher and the application-wide event filter.
    construireMenuFermeture();
    veille_ = new Veille(this);
    connect(veille_, &Veille::Changement, this, &TForm1::ChangementVeille);
    // Installed on the application, so key presses in any of its windows reach eventFilter.
    qApp->installEventFilter(this);
}

void TForm1::construireMenuFermeture() {
    menuFermeture_ = new QMenu(this);
    QAction* reduire = menuFermeture_->addAction(QStringLiteral("&Réduire (dans le SysTray)"), this,
                                                 [this] { Reduire(false); });
    // Escape and Shift+Escape are also window shortcuts, set in construireRaccourcis.
    reduire->setShortcut(QKeySequence(Qt::Key_Escape));
    entreeReduireProtege_ = menuFermeture_->addAction(QStringLiteral("Réduire avec &Mot de Passe"), this,
                                                      [this] { Reduire(true); });
    entreeReduireProtege_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Escape));
    // Password reduction is offered only when a startup password exists.
    entreeReduireProtege_->setEnabled(!etat_.MotDePasseDemarrage.empty());
    QAction* quitter = menuFermeture_->addAction(QStringLiteral("&Quitter"), this, [this] {
        quitter_ = true;
        close();
    });
    quitter->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
}

void TForm1::construireRaccourcis() {
    // Each shortcut is a QShortcut owned by the window, whose activation runs the given action.
    const auto raccourci = [this](QKeySequence touches, auto action) {
        auto* r = new QShortcut(touches, this);
        r->setContext(Qt::WindowShortcut); // les autres fenêtres ont leurs propres touches
        connect(r, &QShortcut::activated, this, action);
    };
    raccourci(QKeySequence(Qt::Key_Escape), [this] { Reduire(false); });
    // Without a startup password the entry is disabled, so Shift+Escape falls back to a plain
    // reduction.
    raccourci(QKeySequence(Qt::SHIFT | Qt::Key_Escape),
              [this] { Reduire(entreeReduireProtege_ && entreeReduireProtege_->isEnabled()); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_V), [this] { ViderListe(); });
    raccourci(QKeySequence(Qt::Key_F1), [this] { afficherAideEnLigne(); });
    raccourci(QKeySequence(Qt::Key_F2), [this] { ouvrirGestionnaireFiltres(0); });
    raccourci(QKeySequence(Qt::SHIFT | Qt::Key_F2), [this] { ouvrirGestionnaireFiltres(1); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_F2), [this] { ouvrirGestionnaireFiltres(2); });
    raccourci(QKeySequence(Qt::Key_F5), [this] { scrutation_->Button1Click(); });
    raccourci(QKeySequence(Qt::Key_F7), [this] { BasculerScrutation(false); });
    raccourci(QKeySequence(Qt::Key_F8), [this] { BasculerScrutation(true); });
    raccourci(QKeySequence(Qt::Key_F9), [this] { ouvrirGestionnaireFiltres(5); });
    raccourci(QKeySequence(Qt::Key_F12), [this] { listeMessages_->setFocus(); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { LancerClientMessagerie(); });
}

// Toute touche arrête d'abord une animation de l'icône en cours.
bool TForm1::eventFilter(QObject* objet, QEvent* evenement) {
    // ShortcutOverride is also watched because a key taken by a shortcut may never arrive as a
    // KeyPress. The event is never consumed here.
    if ((evenement->type() == QEvent::KeyPress || evenement->type() == QEvent::ShortcutOverride) && tray_ &&
        tray_->Anime())
        ActualiserIconeTray();
    return QMainWindow::eventFilter(objet, evenement);
}

void TForm1::changeEvent(QEvent* evenement) {
    // Activating or deactivating the window also stops the icon's animation.
    if (evenement->type() == QEvent::ActivationChange) ActualiserIconeTray();
    // Le bouton de réduction de la fenêtre la range dans la zone de notification quand il y en a une.
    if (evenement->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
        IconeTray::Disponible())
        QTimer::singleShot(0, this, [this] {
            // Deferred with a zero timer so the state change finishes first; the state is checked
            // again because the window may have been restored meanwhile.
            if (!(windowState() & Qt::WindowMinimized)) return;
            // The minimized flag is removed before hiding, so a later show() does not bring the
            // window back minimized.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            Reduire(false);
        });
    QMainWindow::changeEvent(evenement);
}

void TForm1::afficherAideEnLigne(const QString& sujet) {
    // The topic becomes the URL fragment, so "parametres" opens the page at #parametres; an empty
    // topic opens the bare address.
    QUrl adresse(QString::fromLatin1(kAdresseAide));
    if (!sujet.isEmpty()) adresse.setFragment(sujet);
    QDesktopServices::openUrl(adresse);
}

void TForm1::Reduire(bool avecMotDePasse) {
    EcrireDebug(3501, avecMotDePasse ? "R\xE9" "duire avec mot de passe" : "R\xE9" "duire");
    // Only set here; Restaurer clears it once the right password is entered.
    if (avecMotDePasse) reduitProtege_ = true;
    // The filter window is hidden as well, so it does not stay on screen without the main window.
    formRejets_->hide();
    // Sans zone de notification, la fenêtre est seulement réduite pour rester accessible.
    if (IconeTray::Disponible())
        hide();
    else
        showMinimized();
}

// Invite masquée (titre 1001) ; vrai quand la réponse est le mot de passe de démarrage.
bool TForm1::demanderMotDePasse(int texte, QWidget* parent) {
    bool ok = false;
    const QString saisi =
        QInputDialog::getText(parent, ChaineQ(1001), ChaineQ(texte), QLineEdit::Password, QString(), &ok);
    // False on cancel or empty input, even when the startup password is empty; the text is
    // converted to CP1252 before being compared with the stored password.
    return ok && !saisi.isEmpty() && versCp1252(saisi) == etat_.MotDePasseDemarrage;
}

void TForm1::Restaurer() {
    EcrireDebug(3502, "Restaurer");
    if (reduitProtege_) {
        // Un second clic sur l'icône pendant l'invite n'en ouvre pas une autre.
        if (inviteRestauration_) return;
        // The flag is held while the dialog blocks in its own event loop, which is when a second
        // tray click can arrive.
        inviteRestauration_ = true;
        const bool accepte = demanderMotDePasse(1050, this);
        inviteRestauration_ = false;
        if (!accepte) {
            // A wrong or cancelled password only beeps; the window stays hidden and still
            // protected.
            QApplication::beep();
            return;
        }
        reduitProtege_ = false;
    }
    // Revient dans l'état d'avant la réduction : plein écran reste plein écran.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // When messages are listed and the list is enabled, focus goes to its first row.
    if (messages_.Nombre() > 0 && listeMessages_->isEnabled()) {
        listeMessages_->setFocus();
        listeMessages_->setCurrentIndex(listeMessages_->model()->index(0, 0));
    }
}

void TForm1::PleinEcran() {
    EcrireDebug(3503, "Plein \xE9" "cran");
    // Takes the full geometry of the window's screen, then goes through Restaurer, so a protected
    // window still asks for the password.
    if (const QScreen* ecran = screen()) setGeometry(ecran->geometry());
    Restaurer();
}

void TForm1::AutreInstance() {
    EcrireDebug(3180, "D\xE9"
                      "but Autre Instance Tessaron");
    // A second launch shows the window when the relève is running; otherwise it turns the relève
    // on without showing the window.
    if (etat_.ScrutationActive)
        Restaurer();
    else
        BasculerScrutation(true);
}

void TForm1::DefinirClientMessagerie(const ClientMessagerie& client) {
    clientBureau_ = client;
    // A command already set takes precedence; the desktop's program is used only when none is set.
    if (commandeMessagerie_.empty()) commandeMessagerie_ = client.executable;
}

void TForm1::LancerClientMessagerie() {
    EcrireDebug(3407, "Lance le client de messagerie");
    // Ctrl+Alt : ce que le bureau dit du gestionnaire des liens mailto part au presse-papier, et
    // un message au support est préparé pour l'y coller.
    const Qt::KeyboardModifiers touches = QGuiApplication::queryKeyboardModifiers();
    // Both Ctrl and Alt must be held; either alone launches the client normally.
    if ((touches & Qt::ControlModifier) && (touches & Qt::AltModifier)) {
        QApplication::clipboard()->setText(depuisCp1252(TexteDiagnosticMessagerie(clientBureau_)));
        QDesktopServices::openUrl(
            QUrl(ChaineQ(10561) + QString::fromLatin1(kVersionProgramme) + ChaineQ(10562)));
        return;
    }
    DonnerFocusListeMessages();
    const QString commande = depuisCp1252(commandeMessagerie_);
    // Un chemin de fichier existant (même avec des espaces) est lancé tel quel ; sinon la
    // commande est découpée en programme et arguments.
    QStringList morceaux =
        QFileInfo::exists(commande) ? QStringList{commande} : QProcess::splitCommand(commande);
    const QString programme = morceaux.isEmpty() ? QString() : morceaux.takeFirst();
    // An empty command or a failed detached start both show the command in a warning.
    if (programme.isEmpty() || !QProcess::startDetached(programme, morceaux))
        QMessageBox::warning(this, windowTitle(), ChaineQ(1057) + commande + u'"');
}

// La bascule de la relève, quelle que soit son origine (menu, bouton, F7, F8, second lancement).
void TForm1::BasculerScrutation(bool active) {
    EcrireDebug(3504, active ? "SpeedButtonOnClick : activer" : "Dsactiver1Click : d\xE9" "sactiver");
    // Remettre la relève en marche relâche le bouton d'arrêt de la fenêtre d'interception.
    if (active) {
        etat_.ArretDepuisInterception = false;
        form7_->RelacherArret();
    }
    // F7, F8 or a second launch can request the current state; the button is still set back to
    // match it.
    if (active == etat_.ScrutationActive) {
        boutonScrutation_->setChecked(active); // déjà dans cet état : rien d'autre à faire
        return;
    }
    etat_.ScrutationActive = active;
    // The state is stored first because appliquerEtatScrutation reads it from etat_.
    appliquerEtatScrutation();
    if (!active) {
        EcrireStatut(0, Chaine(1010));
        listeMessages_->setFocus();
        return;
    }
    // When the relève is turned on, it only runs a scan straight away if RecenseDemar is set;
    // otherwise a status line is shown.
    if (etat_.Parametres.RecenseDemar)
        scrutation_->Recensement();
    else
        EcrireStatut(0, Chaine(1100));
}

void TForm1::appliquerEtatScrutation() {
    const bool active = etat_.ScrutationActive;
    entreeScrutation_->setText(ChaineQ(active ? 1055 : 1054));
    boutonScrutation_->setChecked(active);
    boutonScrutation_->setToolTip(ChaineQ(active ? 1106 : 1107));
    // The window title is also used as the tray tooltip; the off state appends a string to the
    // name.
    const QString titre = active ? QStringLiteral("Tessaron") : QStringLiteral("Tessaron") + ChaineQ(1110);
    setWindowTitle(titre);
    tray_->Animer(false);
    tray_->Bulle(titre);
    // Image 1 when messages are listed, 0 when not, 2 when the relève is off; skipped while
    // IconeErreurBoite holds so a box error icon stays visible.
    if (!IconeErreurBoite()) tray_->Image(active ? (messages_.Nombre() > 0 ? 1 : 0) : 2);
    listeBoites_->viewport()->update();
}

void TForm1::BasculerFiltres(bool actifs) {
    EcrireDebug(3505, actifs ? "Filtres activ\xE9" "s" : "Filtres d\xE9" "sactiv\xE9" "s");
    etat_.Parametres.FiltresActifs = actifs;
    boutonFiltres_->setChecked(actifs);
    const std::string bulle =
        actifs ? Chaine(1105) + Chaine(etat_.Parametres.FromReturnPath == 1 ? 10012 : 10011) : Chaine(1104);
    boutonFiltres_->setToolTip(depuisCp1252(bulle));
    EcrireStatut(0, bulle);
    AfficherEtatFiltres();
}

void TForm1::ActualiserIconeTray() {
    // Same image rule as appliquerEtatScrutation, and likewise nothing changes while a box error
    // icon is shown.
    if (IconeErreurBoite()) return;
    tray_->Animer(false);
    tray_->Image(etat_.ScrutationActive ? (messages_.Nombre() > 0 ? 1 : 0) : 2);
}

void TForm1::ViderListe() {
    EcrireDebug(3301, "Vide la liste");
    messages_.Vider();
    EcrireStatut(0, "");
    AfficherEtatFiltres();
    tray_->Bulle(windowTitle());
    tray_->Animer(false);
    // The list is now empty, so the image is 0 or 2 without counting messages.
    tray_->Image(etat_.ScrutationActive ? 0 : 2);
    for (int i = 0; i < boites_.Nombre(); ++i) {
        // Only boxes whose message count column is filled are cleared and passed to
        // FocaliserBoite.
        if (boites_.Ligne(i).Colonnes[ColNbMsg].empty()) continue;
        boites_.ChangerColonne(i, ColNbMsg, "");
        FocaliserBoite(i);
    }
    listeMessages_->setFocus();
    boutonVider_->setEnabled(false);
}

void TForm1::ChangementVeille(bool miseEnVeille) {
    EcrireDebug(3506, miseEnVeille ? "Mise en veille" : "Sortie de veille");
    QApplication::beep();
    if (miseEnVeille) {
        EcrireStatut(0, Chaine(90405));
        EcrireStatut(0, Chaine(90403));
        // Marking the engine busy before stopping the clients; only clients reporting Occupe are
        // aborted, then quit synchronously.
        etat_.MoteurOccupe = true;
        for (int i = 0; i < boites_.Nombre(); ++i) {
            ClientPop3* client = boites_.BoiteDeLigne(i)->Client;
            if (!client->Occupe()) continue;
            client->AbortSync();
            client->QuitSync();
        }
    } else {
        EcrireStatut(0, Chaine(90404));
        // Waking only clears the busy flag; no scan is started here.
        etat_.MoteurOccupe = false;
    }
}

void TForm1::closeEvent(QCloseEvent* evenement) {
    EcrireDebug(3106, "FormClose");
    // Le bouton de fermeture ouvre le menu de fermeture ; Alt enfoncé ferme pour de bon.
    const bool alt = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
    // spontaneous() is true for a close from the window system, such as the title-bar button, and
    // false for a close() call made by code.
    if (!quitter_ && !alt && evenement->spontaneous()) {
        evenement->ignore();
        menuFermeture_->popup(QCursor::pos());
        return;
    }
    FermerProgramme();
    // Shutdown work runs before the event is accepted, and the loop is ended afterwards.
    evenement->accept();
    QuitterApplication();
}

// Fin de la boucle d'événements, même avec des fenêtres modales ouvertes (éditeur de filtre,
// boîte de message, fenêtre d'interception) : elles sont fermées d'abord, de la plus récente à
// la plus ancienne, puis toutes les boucles sortent sans passer par la fermeture des fenêtres,
// que la fenêtre des filtres refuserait.
void TForm1::QuitterApplication() {
    // Each pass closes one popup, or else one modal window, popups first; the cap of 64 passes
    // stops the loop if closing leaves the same window active.
    for (int garde = 0; garde < 64; ++garde) {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            menu->close();
            continue;
        }
        QWidget* modale = QApplication::activeModalWidget();
        if (!modale) break;
        if (auto* dialogue = qobject_cast<QDialog*>(modale))
            dialogue->reject();
        else
            modale->hide();
    }
    QCoreApplication::exit(0);
}
