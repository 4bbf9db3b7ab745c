// The resources built into Veltrin.exe, read back from the executable: the dialog templates
// against the control table, texts measured against their controls, the main dialog's keys,
// the About item's text, the icon images, the manifest and the version resource.
#include "ui/control_table.h"
#include "ui/texts.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/text_convert.h"
#include "tests/win32/program_paths.h"

namespace {

// Positions and sizes are in dialog units, as the template stores them, not in pixels.
struct TemplateControl {
    int id = 0;
    std::wstring className;  // "#128"-style for ordinals
    std::wstring text;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
};

// The font fields stay zero and empty when the style sets neither DS_SETFONT nor DS_SHELLFONT,
// because the template then carries no font block.
struct DialogTemplate {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int cx = 0, cy = 0;
    std::wstring caption;
    int fontPoints = 0;
    std::wstring fontName;
    std::vector<TemplateControl> controls;
};

// Reads a DLGTEMPLATEEX and its DLGITEMTEMPLATEEX records.
class TemplateReader {
  public:
    // The bytes are not copied, so they must outlive the reader; resource memory of the loaded
    // module does.
    TemplateReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // Walks the header in the order the format lays it out, discarding help ids, the dialog's
    // position, menu, class, font weight, italic and charset, then reads one item record per
    // counted control. Returns false for a template that is not extended (version 1 with signature
    // 0xFFFF) or when a skip ran past the data.
    bool Read(DialogTemplate& dialog) {
        if (Word() != 1 || Word() != 0xFFFF) return false;  // DIALOGEX only
        Dword();                                            // help id
        dialog.exStyle = Dword();
        dialog.style = Dword();
        const int count = Word();
        // The dialog's x and y, read only to move past them.
        Short();
        Short();
        dialog.cx = Short();
        dialog.cy = Short();
        NameOrOrdinal();  // menu
        NameOrOrdinal();  // class
        dialog.caption = String();
        if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
            dialog.fontPoints = Word();
            Word();  // weight
            Byte();  // italic
            Byte();  // charset
            dialog.fontName = String();
        }
        for (int i = 0; i < count; ++i) {
            // Each item record starts on a 4-byte boundary, so the padding after the previous
            // record is skipped first.
            Align();
            TemplateControl control;
            Dword();  // help id
            control.exStyle = Dword();
            control.style = Dword();
            control.x = Short();
            control.y = Short();
            control.cx = Short();
            control.cy = Short();
            // The id field is a DWORD; its low 16 bits are read as signed, so 0x0000FFFF becomes
            // -1 while 1001 stays 1001.
            control.id = static_cast<std::int16_t>(Dword() & 0xFFFF);
            control.className = NameOrOrdinal();
            control.text = NameOrOrdinal();
            // The word counts the bytes of creation data that follow; with a count of 0 the next
            // record starts after alignment.
            m_offset += Word();  // creation data
            dialog.controls.push_back(control);
        }
        // Reads past the end give zeros and leave the offset in place, so a short resource is
        // never read out of bounds. Only Align and the creation-data skip can carry the offset
        // past the size, and this comparison turns that case into false.
        return m_offset <= m_size;
    }

  private:
    std::uint8_t Byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }
    std::uint16_t Word() {
        // Reading the low byte in its own statement fixes the order of the two calls, which the
        // operands of a single | expression would leave unsequenced; bytes 0x34 0x12 give 0x1234.
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }
    std::int16_t Short() { return static_cast<std::int16_t>(Word()); }
    std::uint32_t Dword() {
        const std::uint32_t low = Word();
        return low | (static_cast<std::uint32_t>(Word()) << 16);
    }
    // Rounds up to a multiple of 4 counted from the start of the data: 13 becomes 16, and 16 stays
    // 16.
    void Align() { m_offset = (m_offset + 3) & ~std::size_t{3}; }
    // Reads UTF-16 units up to and including the terminating zero, which is consumed but not kept;
    // it also stops at the end of the data.
    std::wstring String() {
        std::wstring text;
        for (wchar_t c = static_cast<wchar_t>(Word()); c != 0 && m_offset < m_size;
             c = static_cast<wchar_t>(Word())) {
            text += c;
        }
        return text;
    }
    // A zero word means the field is absent. 0xFFFF is followed by a 16-bit ordinal, so 0xFFFF
    // 0x0080 gives "#128". Any other first unit is the first character of a zero-terminated name.
    std::wstring NameOrOrdinal() {
        const std::uint16_t first = Word();
        if (first == 0) return {};
        if (first == 0xFFFF) return L"#" + std::to_wstring(Word());
        std::wstring text(1, static_cast<wchar_t>(first));
        return text + String();
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

class VeltrinResources : public ::testing::Test {
  protected:
    // Maps the executable as data and as an image resource, so its resources can be found without
    // running its code. A failure leaves the handle null, and SetUp then fails every test with its
    // message.
    static void SetUpTestSuite() {
        s_module = LoadLibraryExW(ProgramBesideTests(L"Veltrin.exe").c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    static void TearDownTestSuite() {
        if (s_module != nullptr) FreeLibrary(s_module);
        s_module = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(s_module, nullptr) << "Veltrin.exe not found beside the tests";
    }

    // Returns the raw bytes and size of the resource with this type and integer id, or null and 0
    // when there is none. The pointer points into the module, so it is valid only until
    // TearDownTestSuite frees it.
    static std::pair<const std::uint8_t*, std::size_t> Resource(LPCWSTR type, int id) {
        HRSRC info = FindResourceW(s_module, MAKEINTRESOURCEW(id), type);
        if (info == nullptr) return {nullptr, 0};
        HGLOBAL handle = LoadResource(s_module, info);
        return {static_cast<const std::uint8_t*>(LockResource(handle)),
                SizeofResource(s_module, info)};
    }

    static inline HMODULE s_module = nullptr;
};

// The predefined class a control kind takes; a template names it by ordinal (0x80 Button, 0x82
// Static) or by name, both of which the dialog manager accepts.
bool IsClassOf(const std::wstring& className, ControlKind kind) {
    // Only push buttons, default push buttons and auto check boxes are expected to be Button;
    // every other kind, icons included, must be Static.
    const bool button = kind == ControlKind::PushButton || kind == ControlKind::DefPushButton ||
                        kind == ControlKind::AutoCheckBox;
    const wchar_t* ordinal = button ? L"#128" : L"#130";
    const wchar_t* name = button ? L"Button" : L"Static";
    // The name comparison ignores case, so "BUTTON" and "button" both match.
    return className == ordinal || lstrcmpiW(className.c_str(), name) == 0;
}

void ExpectTemplateMatches(const DialogTemplate& actual, const DialogSpec& expected) {
    EXPECT_EQ(actual.style, expected.style);
    EXPECT_EQ(actual.exStyle, expected.exStyle);
    EXPECT_EQ(actual.cx, expected.cx);
    EXPECT_EQ(actual.cy, expected.cy);
    EXPECT_EQ(actual.caption, Utf8ToWide(expected.caption));
    EXPECT_EQ(actual.fontPoints, expected.fontPoints);
    EXPECT_EQ(actual.fontName, Utf8ToWide(expected.fontName));
    // An assertion rather than an expectation: a count mismatch stops here, before the loop
    // indexes past the end of the shorter list.
    ASSERT_EQ(actual.controls.size(), expected.controls.size());
    for (std::size_t i = 0; i < expected.controls.size(); ++i) {
        const ControlSpec& want = expected.controls[i];
        const TemplateControl& got = actual.controls[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(got.id, want.id);
        EXPECT_TRUE(IsClassOf(got.className, want.kind)) << WideToUtf8(got.className);
        // An icon control's text field names its image by ordinal, so it reads as "#" followed by
        // IDR_MAINFRAME. A control whose table text is null expects an empty field.
        const std::wstring text = want.kind == ControlKind::Icon
                                      ? L"#" + std::to_wstring(IDR_MAINFRAME)
                                  : want.text != nullptr ? Utf8ToWide(want.text)
                                                         : std::wstring();
        EXPECT_EQ(got.text, text);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_EQ(got.style, want.style) << std::hex << got.style << " != " << want.style;
        EXPECT_EQ(got.exStyle, want.exStyle);
    }
}

TEST_F(VeltrinResources, DialogTemplatesFollowTheControlTable) {
    for (const DialogSpec* expected : {&kMainDialog, &kAboutDialog}) {
        SCOPED_TRACE(expected->id);
        // Each dialog of the table is compared with the template carrying the same id.
        const auto [data, size] = Resource(MAKEINTRESOURCEW(5) /* RT_DIALOG */, expected->id);
        ASSERT_NE(data, nullptr);
        DialogTemplate dialog;
        ASSERT_TRUE(TemplateReader(data, size).Read(dialog));
        ExpectTemplateMatches(dialog, *expected);
    }
}

// Returning FALSE for every message leaves all handling to the default dialog code, so the
// dialog's buttons and commands do nothing.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// A hidden dialog made in this process from one of Veltrin.exe's templates, so its controls
// have the sizes and the dialog font the station's have.
class TemplateDialog {
  public:
    // Works on a private copy of the template, so the resource's own bytes are never written.
    TemplateDialog(const std::uint8_t* data, std::size_t size) : m_copy(data, data + size) {
        // DLGTEMPLATEEX: the style follows version, signature, help id and extended style.
        std::uint32_t style = 0;
        // 12 = 2 bytes of version + 2 of signature + 4 of help id + 4 of extended style.
        std::memcpy(&style, m_copy.data() + 12, 4);
        // With WS_VISIBLE cleared the dialog is still created and laid out with its template font,
        // but it never appears on screen.
        style &= ~static_cast<std::uint32_t>(WS_VISIBLE);
        std::memcpy(m_copy.data() + 12, &style, 4);
        m_window =
            CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(m_copy.data()),
                                       nullptr, &QuietDialogProc, 0);
    }
    ~TemplateDialog() {
        if (m_window != nullptr) DestroyWindow(m_window);
    }
    TemplateDialog(const TemplateDialog&) = delete;
    TemplateDialog& operator=(const TemplateDialog&) = delete;

    HWND Window() const { return m_window; }
    // The controls in template order.
    std::vector<HWND> Controls() const {
        std::vector<HWND> controls;
        for (HWND child = GetWindow(m_window, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            controls.push_back(child);
        }
        return controls;
    }

  private:
    std::vector<std::uint8_t> m_copy;
    HWND m_window = nullptr;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

// The text as a left-aligned static control lays it out in `width` pixels with this font.
TextExtent LaidOut(HFONT font, const std::wstring& text, int width) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    // The height starts at 0. DT_CALCRECT fills in the bottom for the wrapped text and may widen
    // the right edge for a word longer than the width.
    RECT rect{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SIZE single{};
    // The unwrapped single-line width. Taking the larger of the two widths makes a text too long
    // for one line report at least its full length: a wrapped width of 120 and a single line of
    // 180 give 180.
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &single);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The height comes from the wrapped layout, so it equals one line's height only when the text
    // did not wrap.
    return {static_cast<int>(std::max<LONG>(rect.right - rect.left, single.cx)),
            static_cast<int>(rect.bottom - rect.top)};
}

// Every text a static control of the two dialogs shows (the template's, and those the station
// puts into the status line) fits the control on one line with the dialog's 8-point font.
TEST_F(VeltrinResources, TextsOfOurStaticControlsFitThemOnOneLine) {
    struct Shown {
        const DialogSpec* dialog;
        std::size_t index;  // in template order
        const char* text;
    };
    // Template positions of the main dialog's status line and the About box's notice and version
    // lines. The two assertions below tie two of these indices to the table, so a reordered table
    // fails there rather than measuring the wrong control.
    const std::size_t status = 6, notice = 2, version = 1;
    const Shown shown[] = {
        {&kAboutDialog, notice, texts::kAboutNotice},
        {&kAboutDialog, version, texts::kAboutVersion},
        {&kMainDialog, status, texts::kInsertDevice},
        {&kMainDialog, status, texts::kOpenSucceeded},
        {&kMainDialog, status, texts::kOpenFailed},
        {&kMainDialog, status, texts::kCaptureSucceeded},
        {&kMainDialog, status, texts::kCaptureFailed},
    };
    ASSERT_EQ(kMainDialog.controls[status].id, IDC_STATUS);
    ASSERT_STREQ(kAboutDialog.controls[notice].name, "IDC_NOTICE");
    for (const Shown& entry : shown) {
        SCOPED_TRACE(entry.text);
        const auto [data, size] = Resource(MAKEINTRESOURCEW(5), entry.dialog->id);
        ASSERT_NE(data, nullptr);
        // Each entry builds its own hidden dialog, which is destroyed at the end of the iteration.
        TemplateDialog dialog(data, size);
        ASSERT_NE(dialog.Window(), nullptr);
        const std::vector<HWND> controls = dialog.Controls();
        ASSERT_EQ(controls.size(), entry.dialog->controls.size());
        HWND control = controls[entry.index];
        RECT client{};
        // The client rectangle starts at 0,0, so its right and bottom are the control's width and
        // height in pixels.
        GetClientRect(control, &client);
        // WM_GETFONT returns the font the dialog manager set from the template; null would mean
        // the system font, which the assertion rejects.
        const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        const TextExtent extent = LaidOut(font, Utf8ToWide(entry.text), client.right);
        TEXTMETRICW metrics{};
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        EXPECT_LE(extent.width, client.right) << "pixels wide";
        // Laid out within the client width, a single line measures exactly tmHeight; a wrap to two
        // lines would double it.
        EXPECT_EQ(extent.height, metrics.tmHeight) << "the text wraps";
        // The control may be shorter than a line by at most the font's external leading.
        EXPECT_LE(metrics.tmHeight, client.bottom + metrics.tmExternalLeading) << "lines high";
    }
}

// The caption shares the title bar with the icon and the close box: its text must fit what the
// window leaves for it, in the system's caption font.
TEST_F(VeltrinResources, MainCaptionFitsItsTitleBar) {
    const auto [data, size] = Resource(MAKEINTRESOURCEW(5), IDD_MAIN);
    ASSERT_NE(data, nullptr);
    TemplateDialog dialog(data, size);
    ASSERT_NE(dialog.Window(), nullptr);
    RECT window{}, client{};
    GetWindowRect(dialog.Window(), &window);
    GetClientRect(dialog.Window(), &client);
    // The frame, the caption's icon and its close box, with a little room on either side.
    const int frame = (window.right - window.left) - client.right;
    const int icon = GetSystemMetrics(SM_CXSMICON) + 4;
    const int closeBox = GetSystemMetrics(SM_CXSIZE) + 2;
    const int margins = 2 * 4;
    // If the window is 400 pixels wide and the client area 384, the frame is 16. With a 16-pixel
    // small icon (20 with its room) and a 36-pixel caption button (38), the room is 400 - 16 - 20
    // - 38 - 8 = 318.
    const int room = (window.right - window.left) - frame - icon - closeBox - margins;

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    // Built from the current non-client metrics, so the measurement follows the system's caption
    // font and scaling; the font is deleted once measured.
    HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    ASSERT_NE(font, nullptr);
    wchar_t caption[256] = {};
    GetWindowTextW(dialog.Window(), caption, 256);
    EXPECT_EQ(std::wstring(caption), Utf8ToWide(texts::kMainCaption));
    // A 10000-pixel width keeps the caption from wrapping, so the measured width is its full
    // length.
    const TextExtent extent = LaidOut(font, caption, 10000);
    DeleteObject(font);
    EXPECT_LE(extent.width, room) << "pixels of text in " << room << " pixels of title bar";
}

TEST_F(VeltrinResources, KeysReachTheHiddenImportAndSave) {
    HACCEL table = LoadAcceleratorsW(s_module, MAKEINTRESOURCEW(IDR_MAINFRAME));
    ASSERT_NE(table, nullptr);
    // A call with null and 0 returns the number of entries, and the second call fills them. An
    // empty table gives an empty vector, and the set comparison below then fails.
    std::vector<ACCEL> keys(static_cast<std::size_t>(CopyAcceleratorTableW(table, nullptr, 0)));
    CopyAcceleratorTableW(table, keys.data(), static_cast<int>(keys.size()));
    DestroyAcceleratorTable(table);
    std::set<std::pair<WORD, WORD>> got;
    for (const ACCEL& key : keys) {
        // Each key must be a virtual-key entry with Ctrl held and neither Shift nor Alt.
        EXPECT_EQ(key.fVirt & (FVIRTKEY | FCONTROL | FSHIFT | FALT), FVIRTKEY | FCONTROL)
            << key.key;
        got.insert({key.key, key.cmd});
    }
    // Virtual-key codes for letters are the uppercase character values. The set must hold exactly
    // these two pairs, and any duplicates in the table collapse into one.
    const std::set<std::pair<WORD, WORD>> expected{{'O', IDC_OPEN_DATA}, {'S', IDC_SAVE_IMAGE}};
    EXPECT_EQ(got, expected);
}

TEST_F(VeltrinResources, AboutItemText) {
    wchar_t text[64] = {};
    // LoadStringW returns the number of characters copied, or 0 when the string is absent; a
    // longer text would be cut to 63 characters.
    ASSERT_GT(LoadStringW(s_module, IDS_ABOUTBOX, text, 64), 0);
    EXPECT_EQ(std::wstring(text), Utf8ToWide(texts::kAboutMenuItem));
}

TEST_F(VeltrinResources, IconGroupHoldsEverySizeAndDepth) {
    const auto [data, size] = Resource(MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, IDR_MAINFRAME);
    ASSERT_NE(data, nullptr);
    // The six-byte header is a reserved word, a type word and, at bytes 4 and 5, the image count.
    ASSERT_GE(size, 6u);
    const unsigned count = data[4] | (data[5] << 8);
    // Each directory entry takes 14 bytes, so the size must be exact: 13 images give 6 + 14 × 13 =
    // 188.
    ASSERT_EQ(size, 6u + 14u * count);
    std::set<std::pair<int, int>> images;
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t* entry = data + 6 + 14 * i;
        // Byte 0 is the width, where 0 stands for 256. Bytes 6 and 7 hold the bit count, after the
        // width, height, colour count, reserved byte and planes word.
        const int pixels = entry[0] == 0 ? 256 : entry[0];
        const int bits = entry[6] | (entry[7] << 8);
        images.insert({pixels, bits});
        // Each image of the group is there under its own id.
        const int id = entry[12] | (entry[13] << 8);
        EXPECT_NE(Resource(MAKEINTRESOURCEW(3) /* RT_ICON */, id).first, nullptr);
    }
    // Four sizes at 4, 8 and 32 bits, plus 256 pixels at 32 bits only, make 13 pairs. Heights are
    // never examined.
    const std::set<std::pair<int, int>> expected{{16, 4},  {24, 4},  {32, 4},  {48, 4},  {16, 8},
                                                 {24, 8},  {32, 8},  {48, 8},  {16, 32}, {24, 32},
                                                 {32, 32}, {48, 32}, {256, 32}};
    EXPECT_EQ(images, expected);
}

TEST_F(VeltrinResources, ManifestAsksForAdministratorAndDpiAwarenessOnly) {
    // Id 1 is the id under which an executable carries its own application manifest.
    const auto [data, size] = Resource(MAKEINTRESOURCEW(24) /* RT_MANIFEST */, 1);
    ASSERT_NE(data, nullptr);
    // The bytes are searched as they are, without XML parsing, so the attributes' quoting and
    // spelling must match exactly.
    const std::string manifest(reinterpret_cast<const char*>(data), size);
    EXPECT_NE(manifest.find(R"(level="requireAdministrator")"), std::string::npos);
    EXPECT_NE(manifest.find(R"(uiAccess="false")"), std::string::npos);
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
    // The classic look: no request for version 6 of the common controls.
    EXPECT_EQ(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
}

TEST_F(VeltrinResources, VersionResource) {
    // The version functions take a file path rather than the loaded module, so the file is read
    // again here.
    const std::wstring path = ProgramBesideTests(L"Veltrin.exe");
    DWORD ignored = 0;
    // A size of 0 means the file has no version resource, and the test stops there.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00010005u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00010005u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    // Only the low word, the window system's part, is compared; the high word may name any OS
    // base.
    EXPECT_EQ(fixed->dwFileOS & 0xFFFFu, static_cast<DWORD>(VOS__WINDOWS32));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    // Language 0x0409 with code page 1200 (UTF-16) produces the block name "040904b0" queried
    // below, since 1200 is 0x04b0.
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);

    const std::pair<const wchar_t*, const wchar_t*> strings[] = {
        {L"FileDescription", L"Veltrin"},
        {L"InternalName", L"Veltrin.exe"},
        {L"OriginalFilename", L"Veltrin.exe"},
        {L"FileVersion", L"1.0.1.5"},
        {L"ProductVersion", L"1.0.1.5"},
        // The copyright lives here; the About box's notice line lists the keys.
        {L"LegalCopyright", L"Copyright (C) 2026 Veltrin Instruments"},
    };
    for (const auto& [name, want] : strings) {
        wchar_t* value = nullptr;
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        ASSERT_TRUE(
            VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
            << WideToUtf8(name);
        // The whole value must match exactly, not just begin with the expected text.
        EXPECT_EQ(std::wstring(value), want) << WideToUtf8(name);
    }
}

}  // namespace
