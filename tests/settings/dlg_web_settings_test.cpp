// The proxy settings dialog on the headless display: the fields it shows, how it takes them
// ("Dalej >" and Enter, the port as an unsigned number, a refused port), Escape and the close
// box, and a picture of it with typed values.
#include "catalog/message_catalog.h"
#include "res/resource_ids.h"
#include "settings/dlg_web_settings.h"
#include "tests/support/window_picture.h"
#include "user/display/display.h"
#include "user/display/headless_display.h"
#include "user/display/message_box_log.h"
#include "user/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace input = plat::user::input;

constexpr UINT_PTR kScriptTimer = 77;

// The proxy dialog running a script, one step per tick of a 10 ms timer of its own.
class ScriptedWebSettings : public CDlgWebSettings {
public:
    std::vector<std::function<void(ScriptedWebSettings&)>> steps;

    HWND item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    std::string text(int id) const {
        char buffer[256] = "";
        ::GetDlgItemTextA(m_hWnd, id, buffer, sizeof buffer);
        return buffer;
    }
    // Replaces a field's text by typing, as a user would.
    void type(int id, const std::string& typed) {
        ::SetFocus(item(id));
        ::SendMessageA(item(id), EM_SETSEL, 0, -1);
        ::SendMessageA(item(id), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
        input::text(m_hWnd, typed);
    }
    // A click in the middle of a control.
    void click(int id) {
        RECT r{};
        ::GetWindowRect(item(id), &r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ScreenToClient(m_hWnd, &p);
        input::click(m_hWnd, p.x, p.y);
    }

protected:
    BOOL OnInitDialog() override {
        const BOOL result = CDlgWebSettings::OnInitDialog();
        SetTimer(kScriptTimer, 10, nullptr);
        return result;
    }
    void OnTimer(UINT_PTR id) {
        if (id == kScriptTimer && next_ < steps.size()) steps[next_++](*this);
    }
    DECLARE_MESSAGE_MAP()

private:
    std::size_t next_ = 0;
};

BEGIN_MESSAGE_MAP(ScriptedWebSettings, CDlgWebSettings)
ON_WM_TIMER()
END_MESSAGE_MAP()

class WebSettingsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        plat::user::set_display(std::make_unique<plat::user::HeadlessDisplay>());
        plat::ui::clear_message_box_calls();
    }
};

TEST_F(WebSettingsDialog, NextWithTheFieldsAsShownTakesNoProxy) {
    ScriptedWebSettings dialog;
    dialog.steps = {[](ScriptedWebSettings& d) {
        EXPECT_EQ(d.text(IDC_ADDRESS), "");
        EXPECT_EQ(d.text(IDC_USER), "");
        EXPECT_EQ(d.text(IDC_PASSWORD), "");
        EXPECT_EQ(d.text(IDC_PORT), "0");
        EXPECT_EQ(::GetFocus(), d.item(IDC_ADDRESS));
        EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CDlgWebSettings)));
        d.click(IDOK);
    }};
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.m_strAddress.IsEmpty());
    EXPECT_TRUE(dialog.m_strUser.IsEmpty());
    EXPECT_TRUE(dialog.m_strPassword.IsEmpty());
    EXPECT_EQ(dialog.m_nPort, 0u);
    EXPECT_TRUE(plat::ui::message_box_calls().empty());
}

TEST_F(WebSettingsDialog, ThePortReadsAsAnUnsignedNumberWithoutARangeCheck) {
    const struct {
        const char* typed;
        UINT port;
    } cases[] = {{"81abc", 81u}, {"-1", 4294967295u}, {"70000", 70000u}, {" 3128", 3128u}};
    for (const auto& c : cases) {
        ScriptedWebSettings dialog;
        dialog.steps = {[&](ScriptedWebSettings& d) {
            d.type(IDC_PORT, c.typed);
            input::press(d.m_hWnd, VK_RETURN);
        }};
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.typed;
        EXPECT_EQ(dialog.m_nPort, c.port) << c.typed;
    }
    EXPECT_TRUE(plat::ui::message_box_calls().empty());
}

// With an address, a port outside 1 to 65535 can never work: the dialog says so in the user's
// language, under its own caption, and stays open with the port selected until it can.
TEST_F(WebSettingsDialog, WithAnAddressAPortOutOfRangeIsRefused) {
    const struct {
        int language;
        const char* address;
        const char* typed;
        bool refused;
    } cases[] = {
        {1, "proxy.example", "0", true},  {0, "proxy.example", "65536", true},
        {1, "proxy.example", "-1", true}, {1, "proxy.example", "99999", true},
        {1, "proxy.example", "1", false}, {1, "proxy.example", "65535", false},
        {1, "", "99999", false}, // no address: no proxy, the port does not count
    };
    for (const auto& c : cases) {
        g_iLang = c.language;
        plat::ui::clear_message_box_calls();
        ScriptedWebSettings dialog;
        dialog.steps = {[&](ScriptedWebSettings& d) {
                            d.type(IDC_ADDRESS, c.address);
                            d.type(IDC_PORT, c.typed);
                            input::press(d.m_hWnd, VK_RETURN);
                        },
                        [&](ScriptedWebSettings& d) {
                            const auto calls = plat::ui::message_box_calls();
                            ASSERT_EQ(calls.size(), 1u) << c.typed;
                            EXPECT_EQ(calls[0].text, GetText(40));
                            EXPECT_EQ(calls[0].caption, "TovoLiteGuard");
                            EXPECT_EQ(calls[0].owner, d.m_hWnd);
                            EXPECT_EQ(::GetFocus(), d.item(IDC_PORT));
                            DWORD start = 99, end = 99;
                            ::SendMessageA(d.item(IDC_PORT), EM_GETSEL,
                                           reinterpret_cast<WPARAM>(&start),
                                           reinterpret_cast<LPARAM>(&end));
                            EXPECT_EQ(start, 0u);
                            EXPECT_EQ(end, std::string(c.typed).size());
                            d.type(IDC_PORT, "3128");
                            input::press(d.m_hWnd, VK_RETURN);
                        }};
        if (!c.refused) dialog.steps.pop_back();
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.typed;
        EXPECT_EQ(plat::ui::message_box_calls().empty(), !c.refused) << c.typed;
        if (c.refused) {
            EXPECT_EQ(dialog.m_nPort, 3128u) << c.typed;
        }
    }
    g_iLang = 0;
    EXPECT_STREQ(LookupText(0, 40), "Port serwera proxy musi by\xE6 liczb\xB9 od 1 do 65535.");
    EXPECT_STREQ(LookupText(1, 40), "The proxy server's port must be a number from 1 to 65535.");
}

// A port field that does not start with a number keeps the dialog open, with the focus back
// in the field and its whole text selected, until it holds one. (Input is queued: each step
// sees what the previous one typed.)
TEST_F(WebSettingsDialog, APortThatIsNoNumberIsRefusedUntilItIsOne) {
    ScriptedWebSettings dialog;
    const auto enter = [](const char* typed) {
        return [typed](ScriptedWebSettings& d) {
            d.type(IDC_PORT, typed);
            input::press(d.m_hWnd, VK_RETURN);
        };
    };
    const auto refused = [](std::size_t messages, const char* typed) {
        return [=](ScriptedWebSettings& d) {
            const auto calls = plat::ui::message_box_calls();
            ASSERT_EQ(calls.size(), messages) << typed;
            EXPECT_EQ(calls.back().text, "Please enter a positive integer.");
            EXPECT_EQ(calls.back().caption, "TovoLiteGuard") << "the dialog's caption";
            EXPECT_EQ(calls.back().owner, d.m_hWnd);
            EXPECT_TRUE(::IsWindowVisible(d.m_hWnd));
            EXPECT_EQ(::GetFocus(), d.item(IDC_PORT));
            DWORD start = 99, end = 99;
            ::SendMessageA(d.item(IDC_PORT), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                           reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, 0u) << typed;
            EXPECT_EQ(end, std::string(typed).size()) << typed;
        };
    };
    dialog.steps = {enter(""), refused(1, ""), enter("proxy"), refused(2, "proxy"),
                    [](ScriptedWebSettings& d) {
                        d.type(IDC_PORT, "8080");
                        d.click(IDOK);
                    }};
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nPort, 8080u);
}

// Escape and the close box end the dialog at once; what was typed is not taken.
TEST_F(WebSettingsDialog, EscapeAndTheCloseBoxCancelWithoutTakingTheFields) {
    const std::function<void(HWND)> ways[] = {
        [](HWND d) { input::press(d, VK_ESCAPE); },
        [](HWND d) { input::close(d); },
    };
    for (const auto& cancel : ways) {
        ScriptedWebSettings dialog;
        dialog.steps = {[&](ScriptedWebSettings& d) {
            d.type(IDC_ADDRESS, "proxy.example");
            d.type(IDC_PORT, "no number");
            cancel(d.m_hWnd);
        }};
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(dialog.m_strAddress.IsEmpty());
        EXPECT_EQ(dialog.m_nPort, 0u);
    }
    EXPECT_TRUE(plat::ui::message_box_calls().empty());
}

// Typed values reach the members byte for byte; the password field shows only hidden
// characters. The dialog with its values is saved as a picture for the reader.
TEST_F(WebSettingsDialog, TypedValuesReachTheMembersAsTyped) {
    const std::string password = "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1; =1 ";
    ScriptedWebSettings dialog;
    dialog.steps = {[&](ScriptedWebSettings& d) {
                        d.type(IDC_ADDRESS, "proxy.firma.example");
                        d.type(IDC_PORT, "3128");
                        d.type(IDC_USER, "J\xF3zef");
                        d.type(IDC_PASSWORD, password);
                    },
                    [&](ScriptedWebSettings& d) {
                        EXPECT_EQ(d.text(IDC_PASSWORD), password);
                        EXPECT_EQ(::GetWindowLongA(d.item(IDC_PASSWORD), GWL_STYLE) & ES_PASSWORD,
                                  LONG(ES_PASSWORD));
                        EXPECT_EQ(::SendMessageA(d.item(IDC_PASSWORD), EM_GETPASSWORDCHAR, 0, 0),
                                  '*');
                        EXPECT_TRUE(tlg::test::WritePng(TLG_PROXY_DIALOG_PNG,
                                                        tlg::test::PictureOfWindow(d.m_hWnd)));
                        input::press(d.m_hWnd, VK_RETURN);
                    }};
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strAddress, "proxy.firma.example");
    EXPECT_EQ(dialog.m_nPort, 3128u);
    EXPECT_EQ(dialog.m_strUser, "J\xF3zef");
    EXPECT_EQ(dialog.m_strPassword.str(), password);
}

} // namespace
