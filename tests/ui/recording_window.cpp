/*
 * Records each call the dialog makes on its window as a WindowEvent, in call order, under one
 * mutex, so the capture worker and the test thread can both use it. The event factories build the
 * same values the recording methods store, so tests can compare expected lists with ==. The query
 * calls (PictureRect, SaveFileCheck, ChooseReportFile) return state the test set and record
 * nothing. TextOf and VisibilityOf scan the log backwards for a control's latest event.
 */
#include "tests/ui/recording_window.h"

WindowEvent TextEvent(int id, std::string text) {
    // Fields a kind does not use stay zero or empty, so events built here compare equal, field by
    // field, to recorded ones.
    return {WindowEvent::Kind::Text, id, std::move(text), 0, {}};
}

WindowEvent ShowEvent(int id, bool show) {
    // Visibility is stored in value as 1 or 0.
    return {WindowEvent::Kind::Show, id, {}, show ? 1 : 0, {}};
}

WindowEvent ColourEvent(std::uint32_t colorref) {
    return {WindowEvent::Kind::Colour, 0, {}, colorref, {}};
}

WindowEvent KindEvent(WindowEvent::Kind kind, std::int64_t value) {
    // value defaults to 0 for kinds that carry nothing, such as About and Icon.
    return {kind, 0, {}, value, {}};
}

WindowEvent MessageBoxEvent(std::string text, bool warningIcon) {
    return {WindowEvent::Kind::MessageBox, 0, std::move(text), warningIcon ? 1 : 0, {}};
}

void RecordingWindow::SetControlText(int id, std::string_view utf8) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(TextEvent(id, std::string(utf8)));
}

void RecordingWindow::ShowControl(int id, bool show) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(ShowEvent(id, show));
}

void RecordingWindow::SetBannerColour(std::uint32_t colorref) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(ColourEvent(colorref));
}

ControlRect RecordingWindow::PictureRect() {
    std::lock_guard lock(m_mutex);
    return m_picture;
}

void RecordingWindow::MovePicture(const ControlRect& rect) {
    std::lock_guard lock(m_mutex);
    // The moved rectangle becomes what PictureRect returns next, so a later fit of the picture
    // starts from it.
    m_picture = rect;
    m_events.push_back({WindowEvent::Kind::Move, 0, {}, 0, rect});
}

void RecordingWindow::SetSaveFileCheck(int state) {
    std::lock_guard lock(m_mutex);
    // Sets the state that SaveFileCheck reads and records it. SetCheckBox changes the same state
    // without a record, so that change never shows up in EventsSince.
    m_check = state;
    m_events.push_back(KindEvent(WindowEvent::Kind::Check, state));
}

int RecordingWindow::SaveFileCheck() {
    std::lock_guard lock(m_mutex);
    return m_check;
}

void RecordingWindow::ShowMessageBox(std::string_view utf8, bool warningIcon) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(MessageBoxEvent(std::string(utf8), warningIcon));
}

std::optional<std::filesystem::path> RecordingWindow::ChooseReportFile() {
    std::lock_guard lock(m_mutex);
    // Returns whatever SetChooserAnswer last set, every time it is called; the answer is not used
    // up.
    return m_chooserAnswer;
}

void RecordingWindow::ShowAboutBox() {
    std::lock_guard lock(m_mutex);
    m_events.push_back(KindEvent(WindowEvent::Kind::About));
}

void RecordingWindow::DrawIconCentred() {
    std::lock_guard lock(m_mutex);
    m_events.push_back(KindEvent(WindowEvent::Kind::Icon));
}

// Only the command is recorded; the second parameter is ignored.
void RecordingWindow::PassSysCommandToDefault(std::uint32_t command, std::intptr_t) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(KindEvent(WindowEvent::Kind::SysDefault, command));
}

void RecordingWindow::PaintPicture(const BitmapInfoHeader& header,
                                   std::span<const std::uint8_t> bits) {
    std::lock_guard lock(m_mutex);
    // The event keeps only biHeight. The full header and, when kept, the bits go to the last-paint
    // fields, which each paint overwrites.
    m_events.push_back(KindEvent(WindowEvent::Kind::Paint, header.biHeight));
    m_lastHeader = header;
    if (m_keepBits) m_lastBits.assign(bits.begin(), bits.end());
    ++m_paints;
}

std::vector<WindowEvent> RecordingWindow::Events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<WindowEvent> RecordingWindow::EventsSince(std::size_t mark) const {
    std::lock_guard lock(m_mutex);
    // mark must come from Mark() on this window. The log only grows, so an earlier mark stays in
    // range.
    return {m_events.begin() + static_cast<std::ptrdiff_t>(mark), m_events.end()};
}

std::size_t RecordingWindow::Mark() const {
    std::lock_guard lock(m_mutex);
    return m_events.size();
}

std::optional<std::string> RecordingWindow::TextOf(int id) const {
    std::lock_guard lock(m_mutex);
    // Scanning from the newest event makes the latest text win, and a control that was never set
    // yields nullopt.
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
        if (it->kind == WindowEvent::Kind::Text && it->id == id) return it->text;
    }
    return std::nullopt;
}

std::optional<bool> RecordingWindow::VisibilityOf(int id) const {
    std::lock_guard lock(m_mutex);
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
        if (it->kind == WindowEvent::Kind::Show && it->id == id) return it->value != 0;
    }
    return std::nullopt;
}

std::optional<BitmapInfoHeader> RecordingWindow::LastPaintHeader() const {
    std::lock_guard lock(m_mutex);
    return m_lastHeader;
}

std::vector<std::uint8_t> RecordingWindow::LastPaintBits() const {
    std::lock_guard lock(m_mutex);
    return m_lastBits;
}

std::size_t RecordingWindow::PaintCount() const {
    std::lock_guard lock(m_mutex);
    return m_paints;
}

void RecordingWindow::SetChooserAnswer(std::optional<std::filesystem::path> answer) {
    std::lock_guard lock(m_mutex);
    m_chooserAnswer = std::move(answer);
}

void RecordingWindow::SetCheckBox(int state) {
    std::lock_guard lock(m_mutex);
    m_check = state;
}

void RecordingWindow::KeepPaintBits(bool keep) {
    std::lock_guard lock(m_mutex);
    m_keepBits = keep;
}
