/*
 * Renders the kit's controls in their various states into one image. Each add method builds a
 * titled section and appends it to m_sections; render() then places the samples in rows and paints
 * titles, captions and pixmaps. capture() shows a real control in a temporary window, lets a step
 * such as hover(), press() or focus() send it Qt events, and grabs the pixels; the dialogs and the
 * header bar get windows of their own. settle() runs the event loop in between, so that layout,
 * focus and fades are done before a grab.
 */
#include "kit_sheet/kit_sheet.h"

#include "controller/home_page_state.h"
#include "kit/app_button.h"
#include "kit/app_dialog.h"
#include "kit/app_dialog_action.h"
#include "kit/buy_coffee_button.h"
#include "kit/category_pill.h"
#include "kit/checkbox_mode_tile.h"
#include "kit/checkbox_option_tile.h"
#include "kit/file_list_view.h"
#include "kit/file_row_list_model.h"
#include "kit/quick_link.h"
#include "kit/text_icon_button.h"
#include "shell/header_bar.h"
#include "shell/home_page_widget_host.h"
#include "theme/fonts.h"
#include "theme/icons.h"
#include "theme/palette.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace quillmere::ui {

namespace {

/// A plain window painted in one palette colour.
class Ground : public QWidget {
public:
    explicit Ground(QRgb colour) : m_colour(colour) {}

protected:
    // Fills the whole window, so a grab shows the palette colour around the control and not the
    // platform's window background.
    void paintEvent(QPaintEvent* /*event*/) override { QPainter(this).fillRect(rect(), Palette::color(m_colour)); }

private:
    QRgb m_colour;
};

// The width is fixed and the height follows from the content. Samples lie between x = 28 and x =
// 1452.
constexpr int sheetWidth = 1480;
constexpr int margin = 28;
constexpr int cellGap = 18;

/// The control as the window shows it while its action is not available.
template <typename Control>
Control* inert(Control* control)
{
    // The pointer comes back with its own type, so a new control can be switched off inside the
    // capture() call.
    control->setInteractive(false);
    return control;
}

} // namespace

// Waits with the event loop running; a plain sleep would hold up the paint, layout and animation
// events that the wait is for.
void KitSheet::settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // processEvents() can return before its 10 ms are over when nothing is pending, so the elapsed
    // time ends the loop.
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Sends the enter event itself, so no real pointer has to be over the control;
// KitButton::enterEvent() sets the hover flag from it. The control must be laid out by now, since
// the point is the centre of its rectangle.
void KitSheet::hover(QWidget* control)
{
    const QPointF centre = QRectF(control->rect()).center();
    QEnterEvent enter(centre, centre, control->mapToGlobal(centre));
    // sendEvent() delivers before it returns, so the event can live on the stack.
    QApplication::sendEvent(control, &enter);
}

void KitSheet::press(QWidget* control)
{
    // A real press comes with the pointer already over the control, so the hover goes first.
    hover(control);
    const QPointF centre = QRectF(control->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, centre, control->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    // No release follows: the button is still held down when the picture is taken.
    QApplication::sendEvent(control, &down);
}

void KitSheet::focus(QWidget* control)
{
    // Keyboard focus takes effect only in the active window, and activation may need a round of
    // the event loop, hence the short wait.
    control->window()->activateWindow();
    settle(30);
    // The window's activation may already have focused the control (without a ring): take the
    // focus away and bring it back the way the Tab key does.
    control->clearFocus();
    // The Tab reason makes KitButton set its keyboard flag; showsFocusRing() needs that flag as
    // well as the focus.
    control->setFocus(Qt::TabFocusReason);
}

// Takes over `control`: addWidget() makes it a child of the local host, which deletes it on
// return. Pass a control made with new and do not use it afterwards. `size` is the host's, layout
// margins included, so {200, 56} leaves 180 by 40 for the control. `prepare` may be empty.
QPixmap KitSheet::capture(QWidget* control, QSize size, std::function<void(QWidget*)> prepare, unsigned ground)
{
    Ground host(ground);
    auto* layout = new QHBoxLayout(&host);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(control);
    host.resize(size);
    host.show();
    // Lets the window appear and the layout run, so `prepare` finds the control in its place and
    // at its size.
    settle(20);
    if (prepare) {
        prepare(control);
    }
    settle(220); // longer than every fade of the kit
    return host.grab();
}

// Twelve samples from three styles in four states, then three single cases.
void KitSheet::addButtons()
{
    Section section{QStringLiteral("AppButton: plain, primary, danger, disabled"), {}};
    struct Style {
        QString name;
        AppButton::Style style;
    };
    const Style styles[] = {{QStringLiteral("plain"), AppButton::Style::plain},
                            {QStringLiteral("primary"), AppButton::Style::primary},
                            {QStringLiteral("danger"), AppButton::Style::danger}};
    // An empty function stands for a state that needs no preparation; capture() tests for it
    // before the call.
    const std::pair<QString, std::function<void(QWidget*)>> states[] = {
        {QStringLiteral("resting"), nullptr},
        {QStringLiteral("hovered"), &KitSheet::hover},
        {QStringLiteral("pressed"), &KitSheet::press},
        {QStringLiteral("focused"), &KitSheet::focus},
    };
    for (const Style& style : styles) {
        for (const auto& [stateName, prepare] : states) {
            const bool danger = style.style == AppButton::Style::danger;
            const QString label = danger ? QStringLiteral("Cancel") : QStringLiteral("Flatten All (128)");
            const char16_t icon = danger ? Icons::stop : Icons::flatten;
            // Each state gets a new button, because capture() deletes the one it is given; no
            // hover or focus carries over from the sample before.
            auto* button = new AppButton(label, icon, style.style);
            section.samples.push_back({style.name + QStringLiteral(" · ") + stateName,
                                       capture(button, {200, 56}, prepare, Palette::background)});
        }
    }
    section.samples.push_back(
        {QStringLiteral("disabled · resting"), capture(inert(new AppButton(QStringLiteral("Undo Last"), Icons::undo)),
                                                       {200, 56}, nullptr, Palette::background)});
    section.samples.push_back(
        {QStringLiteral("disabled primary · hovered"),
         capture(inert(new AppButton(QStringLiteral("Flatten All (0)"), Icons::flatten, AppButton::Style::primary)),
                 {200, 56}, &KitSheet::hover, Palette::background)});
    // The host's 150 pixels less two layout margins of 10 leave 130 for the button.
    section.samples.push_back(
        {QStringLiteral("long label, narrow"), capture(new AppButton(QStringLiteral("Flatten every selected file now"),
                                                                     Icons::flatten, AppButton::Style::primary),
                                                       {150, 56}, nullptr, Palette::background)});
    m_sections.push_back(std::move(section));
}

void KitSheet::addSmallButtons()
{
    Section section{QStringLiteral("TextIconButton · QuickLink · BuyCoffeeButton"), {}};
    // These three states are run for each of the three controls, which makes nine samples.
    const std::pair<QString, std::function<void(QWidget*)>> states[] = {
        {QStringLiteral("resting"), nullptr},
        {QStringLiteral("hovered"), &KitSheet::hover},
        {QStringLiteral("focused"), &KitSheet::focus},
    };
    for (const auto& [stateName, prepare] : states) {
        section.samples.push_back({QStringLiteral("text icon · ") + stateName,
                                   capture(new TextIconButton(QStringLiteral("Set different"), Icons::edit), {150, 48},
                                           prepare, Palette::surface)});
    }
    for (const auto& [stateName, prepare] : states) {
        section.samples.push_back(
            {QStringLiteral("quick link · ") + stateName,
             capture(new QuickLink(QStringLiteral("None")), {80, 48}, prepare, Palette::surface)});
    }
    for (const auto& [stateName, prepare] : states) {
        section.samples.push_back({QStringLiteral("coffee · ") + stateName,
                                   capture(new BuyCoffeeButton, {160, 48}, prepare, Palette::surface)});
    }
    m_sections.push_back(std::move(section));
}

void KitSheet::addSelectionControls()
{
    Section section{QStringLiteral("CheckboxModeTile · CheckboxOptionTile · CategoryPill"), {}};
    // The value goes in through the constructor, so these samples need no click.
    for (const bool selected : {true, false}) {
        const QString state = selected ? QStringLiteral("selected") : QStringLiteral("not selected");
        section.samples.push_back(
            {QStringLiteral("mode · ") + state, capture(new CheckboxModeTile(QStringLiteral("Move files"), selected),
                                                        {170, 44}, nullptr, Palette::background)});
    }
    // Switched off and hovered at once, so the sample shows what hovering does to a control that
    // is not interactive.
    section.samples.push_back({QStringLiteral("mode · disabled, selected"),
                               capture(inert(new CheckboxModeTile(QStringLiteral("Auto-rename"), true)), {170, 44},
                                       &KitSheet::hover, Palette::background)});
    section.samples.push_back(
        {QStringLiteral("mode · focused"), capture(new CheckboxModeTile(QStringLiteral("Copy files"), false), {170, 44},
                                                   &KitSheet::focus, Palette::background)});
    section.samples.push_back(
        {QStringLiteral("mode · long label"),
         capture(new CheckboxModeTile(QStringLiteral("Overwrite the existing file every time"), true), {170, 44},
                 nullptr, Palette::background)});
    for (const bool value : {true, false}) {
        const QString state = value ? QStringLiteral("on") : QStringLiteral("off");
        section.samples.push_back({QStringLiteral("option · ") + state,
                                   capture(new CheckboxOptionTile(QStringLiteral("Category folders"), value), {190, 44},
                                           nullptr, Palette::background)});
    }
    section.samples.push_back({QStringLiteral("option · disabled, on"),
                               capture(inert(new CheckboxOptionTile(QStringLiteral("Delete source"), true)), {190, 44},
                                       &KitSheet::hover, Palette::background)});
    section.samples.push_back(
        {QStringLiteral("option · focused"), capture(new CheckboxOptionTile(QStringLiteral("Dry run"), false),
                                                     {190, 44}, &KitSheet::focus, Palette::background)});
    section.samples.push_back(
        {QStringLiteral("option · long label"),
         capture(new CheckboxOptionTile(QStringLiteral("Dry Run Preview (simulate without touching files)"), true),
                 {190, 44}, nullptr, Palette::background)});
    section.samples.push_back(
        {QStringLiteral("pill · selected"),
         capture(new CategoryPill(QStringLiteral("Images"), true), {110, 44}, nullptr, Palette::surface)});
    section.samples.push_back(
        {QStringLiteral("pill · not selected"),
         capture(new CategoryPill(QStringLiteral("Documents"), false), {110, 44}, nullptr, Palette::surface)});
    section.samples.push_back(
        {QStringLiteral("pill · hovered (no change)"),
         capture(new CategoryPill(QStringLiteral("Audio"), false), {110, 44}, &KitSheet::hover, Palette::surface)});
    section.samples.push_back(
        {QStringLiteral("pill · focused"),
         capture(new CategoryPill(QStringLiteral("All"), true), {110, 44}, &KitSheet::focus, Palette::surface)});
    m_sections.push_back(std::move(section));
}

void KitSheet::addFileList()
{
    Section section{QStringLiteral("File rows: selected, not selected, top of source, hovered, focused, long name"),
                    {}};
    auto* model = new FileRowListModel;
    // The rows hold the awkward cases: an empty folder for a file at the top of the source, a name
    // and a path too long for the row, and 5'368'709'120 bytes (5 × 1024³), which does not fit in
    // 32 bits.
    model->setRows({
        {QStringLiteral("holiday-2023-beach.jpg"), QStringLiteral("Photos/2023/Summer"), 2'457'600, true},
        {QStringLiteral("notes.txt"), QStringLiteral("Documents"), 1280, false},
        {QStringLiteral("readme.md"), QString(), 512, true},
        {QStringLiteral("setup.exe"), QString(), 73'400'320, false},
        {QStringLiteral("Quarterly report final FINAL v3 (reviewed by everyone) copy.docx"),
         QStringLiteral("Work/Reports/2024/Q1/Drafts/Older drafts/Do not use"), 5'368'709'120, true},
        {QStringLiteral("track01.flac"), QStringLiteral("Music/Album"), 31'457'280, false},
    });
    const auto prepare = [](QWidget* control) {
        // The cast holds because this step is handed to capture() only together with the
        // FileListView below.
        auto* view = static_cast<FileListView*>(control);
        focus(view);
        // Set after the focus, so it replaces whatever row the view may pick when it gains focus.
        // Rows count from 0: 5 is the sixth row and 3 the fourth, as the caption says.
        view->setCurrentIndex(view->model()->index(5, 0));
        // Pointer over the fourth row.
        const QPoint pos = view->visualRect(view->model()->index(3, 0)).center();
        // The event goes to the viewport, where an item view handles hovering and whose
        // coordinates visualRect() uses. The old position of (-1, -1) lies outside, as if the
        // pointer had just come in.
        QHoverEvent move(QEvent::HoverMove, pos, pos, QPointF(-1, -1));
        QApplication::sendEvent(view->viewport(), &move);
    };
    auto* view = new FileListView;
    view->setModel(model);
    // setModel() does not take ownership. With the view as parent, the model goes when capture()
    // deletes the view.
    model->setParent(view);
    // Six rows of 36 make 216; the 16 more are the layout's top and bottom margins of 8, so the
    // host is 232 high.
    section.samples.push_back({QStringLiteral("row 4 hovered, row 6 current with keyboard focus"),
                               capture(view, {460, 6 * 36 + 16}, prepare, Palette::surface)});
    auto* narrow = new FileListView;
    // Given its parent at once, so this model too is deleted with its view.
    auto* narrowModel = new FileRowListModel(narrow);
    // 1'048'575 is one byte less than 1024 × 1024, right at the edge of a unit.
    narrowModel->setRows({
        {QStringLiteral("a-very-long-file-name-that-cannot-fit.png"), QStringLiteral("deep/nested/folder/path"), 999,
         true},
        {QStringLiteral("b.txt"), QStringLiteral("x"), 1'048'575, false},
    });
    narrow->setModel(narrowModel);
    section.samples.push_back(
        {QStringLiteral("narrow: cut with …"), capture(narrow, {230, 2 * 36 + 16}, nullptr, Palette::surface)});
    m_sections.push_back(std::move(section));
}

void KitSheet::addDialogs()
{
    Section section{QStringLiteral("AppDialog over a dimmed window"), {}};
    // Builds its own window instead of using capture(), because the dialog needs a window with
    // something in it to lie over. `message` is used only when `donation` is false.
    const auto dialogSample = [](QSize size, const QString& message, bool donation, bool hoverPrimary) {
        Ground window(Palette::background);
        window.resize(size);
        auto* body = new QHBoxLayout(&window);
        body->addWidget(new AppButton(QStringLiteral("Underneath"), Icons::folder, AppButton::Style::primary));
        window.show();
        // The window is shown and laid out before the dialog opens over it.
        settle(20);
        AppDialog* dialog = nullptr;
        if (donation) {
            dialog = BuyCoffeeButton::showDonationDialog(&window);
        } else {
            dialog = new AppDialog(message, &window);
            dialog->addClosingAction(QStringLiteral("Cancel"), false, false);
            dialog->addClosingAction(QStringLiteral("Continue"), true, true);
            dialog->open();
        }
        if (hoverPrimary) {
            // Takes the last action as the primary one, so the dialog must have at least one
            // action.
            hover(dialog->actions().back());
        }
        settle(220);
        // Grabs the window, not the dialog, so the picture has both; it must come before done(),
        // while the dialog is still open.
        QPixmap shot = window.grab();
        dialog->done();
        return shot;
    };
    section.samples.push_back({QStringLiteral("confirm, 620 × 300 window"),
                               dialogSample({620, 300},
                                            QStringLiteral("Move 128 files from \"C:\\Users\\ana\\Downloads\" into "
                                                           "category folders in the same folder?"),
                                            false, false)});
    section.samples.push_back({QStringLiteral("donation, primary hovered"), dialogSample({620, 300}, {}, true, true)});
    section.samples.push_back({QStringLiteral("narrow window (340): panel 320, message wraps"),
                               dialogSample({340, 300},
                                            QStringLiteral("Done. 12 moved, 0 copied, 3 skipped, 1 failed. See the "
                                                           "output log for every file."),
                                            false, false)});
    m_sections.push_back(std::move(section));
}

void KitSheet::addShell()
{
    Section section{QStringLiteral("Header bar"), {}};
    for (const bool dryRun : {false, true}) {
        // Window, host, state and header are declared in the order in which they depend on each
        // other. They are destroyed in reverse, so the header goes before the state it was given.
        QWidget window;
        HomePageWidgetHost host(&window);
        HomePageState state(host);
        // Set before the header is built, so the header starts out with the value to show.
        state.setDryRun(dryRun);
        HeaderBar header(state);
        header.resize(720, HeaderBar::barHeight);
        header.show();
        settle(60);
        section.samples.push_back(
            {dryRun ? QStringLiteral("dry run on") : QStringLiteral("dry run off"), header.grab()});
    }
    m_sections.push_back(std::move(section));
}

void KitSheet::addPalette()
{
    Section section{QStringLiteral("Palette"), {}};
    const std::pair<const char*, QRgb> colours[] = {
        {"background", Palette::background},         {"surface", Palette::surface},
        {"surfaceRaised", Palette::surfaceRaised},   {"border", Palette::border},
        {"textPrimary", Palette::textPrimary},       {"textSecondary", Palette::textSecondary},
        {"textMuted", Palette::textMuted},           {"accent", Palette::accent},
        {"accentHover", Palette::accentHover},       {"accentTint", Palette::accentTint},
        {"successGreen", Palette::successGreen},     {"dangerRed", Palette::dangerRed},
        {"dangerRedHover", Palette::dangerRedHover},
    };
    for (const auto& [name, colour] : colours) {
        QPixmap swatch(84, 40);
        // A new pixmap has undefined content, and the rounded shape leaves the corners uncovered,
        // so they are filled first.
        swatch.fill(Palette::color(Palette::background));
        QPainter painter(&swatch);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(Palette::color(Palette::border), 1.0));
        painter.setBrush(Palette::color(colour));
        // The half pixels put the 1-pixel outline on whole pixels: centred on 0.5 and 83.5, it
        // covers the first and the last column of the 84.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 83, 39), 6, 6);
        // Painting has to end before the pixmap is copied into the sample.
        painter.end();
        section.samples.push_back({QString::fromLatin1(name), swatch});
    }
    m_sections.push_back(std::move(section));
}

// Works in three passes: take every sample, work out the positions, then paint. The image can be
// made only after the second, when the height is known. Sections are appended and not cleared
// here, so a second call on the same object adds them again.
QImage KitSheet::render()
{
    addPalette();
    addButtons();
    addSmallButtons();
    addSelectionControls();
    addFileList();
    addDialogs();
    addShell();

    const QFont titleFont = Fonts::inter(13.0, 600);
    const QFont captionFont = Fonts::inter(10.0, 400);
    const int titleHeight = 34;
    const int captionHeight = 18;

    // Lay the samples out in rows, wrapping at the sheet's width.
    struct Placed {
        // Points into m_sections, which must not change between the layout loop and the painting
        // loop.
        const Sample* sample;
        QPoint at;
    };
    std::vector<std::pair<QString, QPoint>> titles;
    std::vector<Placed> placed;
    int y = margin;
    for (const Section& section : m_sections) {
        titles.emplace_back(section.title, QPoint(margin, y));
        y += titleHeight;
        int x = margin;
        int rowHeight = 0;
        for (const Sample& sample : section.samples) {
            // Logical pixels: at a screen scale of 2 a grab 200 wide holds 400 device pixels but
            // still takes 200 here.
            const QSize size = sample.pixmap.deviceIndependentSize().toSize();
            // Samples 200 wide start 218 apart, so six fit: the sixth ends at 1318, while a
            // seventh would end at 1536, past 1452. The first test keeps a sample that is too wide
            // by itself from leaving an empty row before it.
            if (x > margin && x + size.width() > sheetWidth - margin) {
                x = margin;
                y += rowHeight + cellGap;
                rowHeight = 0;
            }
            placed.push_back({&sample, QPoint(x, y)});
            // Narrow samples take at least 90, to give the caption room. A palette swatch of 84
            // thus takes 90 + 18 = 108, and all 13 fit in one row, the last ending at 1408.
            x += std::max(size.width(), 90) + cellGap;
            rowHeight = std::max(rowHeight, size.height() + captionHeight);
        }
        // For the palette, the first section: 28 + 34 = 62, plus a row of 40 + 18 = 58, plus 36,
        // puts the next title at y = 156.
        y += rowHeight + 2 * cellGap;
    }

    QImage sheet(sheetWidth, y + margin, QImage::Format_ARGB32_Premultiplied);
    // Darker than Palette::background, so samples grabbed on that colour stand out from the sheet.
    sheet.fill(Palette::color(Palette::background).darker(118));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(titleFont);
    painter.setPen(Palette::color(Palette::textPrimary));
    for (const auto& [title, at] : titles) {
        // The title sits at the bottom of a box 26 high, which leaves 8 pixels above the captions.
        painter.drawText(QRect(at, QSize(sheetWidth - 2 * margin, titleHeight - 8)), Qt::AlignLeft | Qt::AlignBottom,
                         title);
    }
    painter.setFont(captionFont);
    for (const Placed& p : placed) {
        const QSize size = p.sample->pixmap.deviceIndependentSize().toSize();
        painter.setPen(Palette::color(Palette::textMuted));
        // Text that does not fit is clipped. For a swatch of 84 the box is 90 + 18 - 4 = 104 wide,
        // so neighbouring captions stay 4 pixels apart.
        painter.drawText(QRect(p.at, QSize(std::max(size.width(), 90) + cellGap - 4, captionHeight - 2)),
                         Qt::AlignLeft | Qt::AlignTop, p.sample->caption);
        // The stored position is the caption's; the picture goes 18 lower, the height that the
        // layout loop added to each row.
        painter.drawPixmap(p.at + QPoint(0, captionHeight), p.sample->pixmap);
    }
    // Painting ends before the image is handed to the caller.
    painter.end();
    return sheet;
}

} // namespace quillmere::ui
