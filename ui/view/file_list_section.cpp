#include "view/file_list_section.h"

#include "controller/home_page_state.h"
#include "controller/run_text.h"
#include "kit/category_pill.h"
#include "kit/kit_button.h"
#include "kit/quick_link.h"
#include "quillmere/categories.h"
#include "theme/fonts.h"
#include "theme/palette.h"
#include "view/file_list_box.h"
#include "view/filter_box.h"
#include "view/section_label.h"
#include "view/view_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>
#include <optional>

namespace quillmere::ui {

namespace {

/// A pill's label as written in the source, and the disambiguation that tells it apart from the
/// same word elsewhere in this section (the "All" link).
struct PillLabel {
    const char* source;
    const char* disambiguation;
};

/// A category pill: its label and the category it shows, nothing for every category.
struct Pill {
    PillLabel label;
    std::optional<Category> category;
};

/// The pills in their order on screen; "Others" has none, its files show under "All".
// "Others" narrows to the files no other pill takes, so every file can be found by a pill.
constexpr std::array<Pill, 7> pillTable{{
    {QT_TRANSLATE_NOOP3("quillmere::ui::FileListSection", "All", "category pill: files of every kind"), std::nullopt},
    {QT_TRANSLATE_NOOP3("quillmere::ui::FileListSection", "Images", "category pill"), Category::images},
    {QT_TRANSLATE_NOOP3("quillmere::ui::FileListSection", "Videos", "category pill"), Category::videos},
    {QT_TRANSLATE_NOOP3("quillmere::ui::FileListSection", "Docs", "category pill: documents"), Category::documents},
    {QT_TRANSLATE_NOOP3("quillmere::ui::FileListSection", "Audio", "category pill"), Category::audio},
    {QT_TRANSLATE_NOOP3("quillmere::ui::FileListSection", "Archives", "category pill"), Category::archives},
    {QT_TRANSLATE_NOOP3("quillmere::ui::FileListSection", "Others", "category pill: files no other pill takes"),
     Category::others},
}};

} // namespace

QStringList FileListSection::pillLabels()
{
    QStringList labels;
    for (const Pill& pill : pillTable) {
        labels << tr(pill.label.source, pill.label.disambiguation);
    }
    return labels;
}

FileListSection::FileListSection(HomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_count(viewtext::label(QString(), Fonts::inter(11.0, 400), Palette::textMuted, this))
    , m_links(new QWidget(this))
    , m_all(new QuickLink(tr("All", "link: ticks every file shown"), m_links))
    , m_none(new QuickLink(tr("None", "link: unticks every file shown"), m_links))
    , m_filter(new FilterBox(state, this))
{
    m_count->setObjectName(QStringLiteral("selectionCount"));
    m_all->setObjectName(QStringLiteral("selectAll"));
    m_none->setObjectName(QStringLiteral("selectNone"));
    connect(m_all, &QAbstractButton::clicked, &state, &HomePageState::selectAllVisible);
    connect(m_none, &QAbstractButton::clicked, &state, &HomePageState::selectNoneVisible);

    auto* linkRow = new QHBoxLayout(m_links);
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->setSpacing(0);
    linkRow->addWidget(m_all);
    linkRow->addSpacing(4);
    linkRow->addWidget(viewtext::label(QStringLiteral("·"), Fonts::inter(11.0, 400), Palette::textMuted, m_links));
    linkRow->addSpacing(4);
    linkRow->addWidget(m_none);

    // The section's edge runs through the kit controls' focus margins: plain widgets step in by
    // that margin so every drawn edge lines up.
    const int inset = KitButton::focusMargin;
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(inset, 0, 0, 0);
    heading->setSpacing(0);
    heading->addWidget(new SectionLabel(tr("Files"), this));
    heading->addSpacing(10);
    heading->addWidget(m_count);
    heading->addStretch(1);
    heading->addWidget(m_links);

    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(inset, 0, 0, 0);
    filterRow->setSpacing(0);
    filterRow->addWidget(m_filter, 1);
    filterRow->addSpacing(10 - KitButton::focusMargin);
    for (const Pill& choice : pillTable) {
        const QString label = tr(choice.label.source, choice.label.disambiguation);
        const std::optional<Category> category = choice.category;
        auto* pill = new CategoryPill(label, category == state.categoryFilter(), this);
        connect(pill, &QAbstractButton::clicked, &state, [&state, category] { state.setCategoryFilter(category); });
        // Named by the English label, whatever the language shown.
        pill->setObjectName(QStringLiteral("pill") + QString::fromLatin1(choice.label.source));
        filterRow->addSpacing(m_pills.empty() ? 0 : 6 - 2 * KitButton::focusMargin);
        filterRow->addWidget(pill);
        m_pills.push_back(pill);
    }

    // Made after the pills: the Tab key follows the order in which controls are made.
    m_listBox = new FileListBox(state, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The heading row is as tall as the links with their focus margins.
    auto* headingHolder = new QWidget(this);
    headingHolder->setLayout(heading);
    headingHolder->setFixedHeight(m_all->sizeHint().height());
    layout->addWidget(headingHolder);
    layout->addSpacing(6);
    layout->addLayout(filterRow);
    layout->addSpacing(8);
    auto* boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(inset, 0, inset, 0);
    boxRow->addWidget(m_listBox);
    layout->addLayout(boxRow, 1);
    // Folders the scan could not read, a line each: their files are missing from the list.
    m_unreadable = viewtext::label(QString(), Fonts::inter(11.5, 400), Palette::dangerRed, this);
    m_unreadable->setObjectName(QStringLiteral("unreadableFolders"));
    m_unreadable->setWordWrap(true);
    m_unreadable->setContentsMargins(inset, 6, inset, 0);
    layout->addWidget(m_unreadable);
    render();
}

void FileListSection::render()
{
    const auto visible = m_state.visibleFiles().size();
    m_count->setVisible(visible > 0);
    if (visible > 0) {
        //: How many of the files shown are ticked: "4 / 5 selected".
        const QString count =
            tr("%1 / %2 selected")
                .arg(countText(m_state.selectedCount()), countText(static_cast<std::int64_t>(visible)));
        if (m_count->text() != count) {
            m_count->setText(count);
        }
    }
    m_links->setVisible(m_state.fileCount() > 0 && !m_state.running());
    for (std::size_t i = 0; i < m_pills.size(); ++i) {
        m_pills[i]->setSelected(pillTable[i].category == m_state.categoryFilter());
    }
    m_filter->render();
    m_listBox->render();
    const QStringList unreadable = m_state.unreadableFolders();
    m_unreadable->setVisible(!unreadable.isEmpty());
    const QString lines = unreadable.join(QLatin1Char('\n'));
    if (m_unreadable->text() != lines) {
        m_unreadable->setText(lines);
    }
}

} // namespace quillmere::ui
