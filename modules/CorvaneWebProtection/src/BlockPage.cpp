#include "BlockPage.h"

#include "BlockPageImages.h"
#include "BlockPageTexts.h"
#include "StringHelper/StringHelper.h"

#include <boost/format.hpp>

#include <locale>

namespace CorvaneWebProtection {

namespace {

// The maker's notice and home page in the footer. The address is under a reserved name that reaches no one.
constexpr char MakerNotice[] = "Copyright &#169; %4% Tallomir. All rights reserved. ";
constexpr char MakerHomePage[] = "http://www.tallomir.example/";
constexpr char MakerHomePageText[] = "www.tallomir.example";

// The page template: one line of XHTML whose elements are separated by runs of tabs. Its placeholders are %1% the
// header banner, %2% the warning banner, %3% the body and %4% the year; nothing else in it is a "%".
std::string PageTemplate() {
    const std::string t5(5, '\t'), t6(6, '\t'), t7(7, '\t'), t8(8, '\t');
    const std::string style =
        std::string(
            "body { font-size:16px; font-family: Arial, Helvetica, sans-serif; color: #6e6e6e; "
            "background-color:#FFF; margin: 0px; background:#FFF;}") +
        t8 + "a, a:hover {color:#0389cc; text-decoration: none;} a:hover {color:#FF5511;}" + t8 +
        ".cf {display:block; height:0;clear:both;}" + t8 + ".cf {display:block;}" + t8 + "*+html .cf { zoom: 1;}" + t8 +
        "*:first-child+html .cf { zoom: 1;}" + t8 +
        ".s3, .s5, .s10, .s15, .s20, .s25, .s30, .s50{ font-size:1px; line-height:1px; display:block; "
        "visibility:visible}" +
        t8 +
        ".s3{height:3px;} .s5{height:5px; font-size:5px; line-height:5px;} .s10{ height:10px} .s15{height:15px} "
        ".s20{height:20px} .s25{height:25px} .s30{height:30px} .s50{height:50px}" +
        t8 + ".red {color:#b10f16}" + t8 + "h1 {color:#000}" + t8 + "u {color:#0ab5ce;}" + t8 +
        ".blue {color:#0ab5ce; text-decoration:underline;}" + t8 + ".top {width:960px; height:65px; margin:0 auto;}" +
        t8 + ".topshadow {background:url(" + Detail::TopShadow + ") repeat-x top; height:24px; z-index:1;}" + t8 +
        ".bottomshadow {background:url(" + Detail::BottomShadow + ") repeat-x; height:24px; z-index:1;}" + t8 +
        ".maincontent {background:url(" + Detail::MainTile + "); background-color:#f2f2f2;}" + t8 +
        ".content  {width:960px;margin:0 auto;padding:50px 0;min-height:600px;}" + t8 +
        ".footer  {height:65px;background-color:#FFF;border-top:1px solid #d6d6d6;font-size:13px;color:#9a9a9a}" + t8 +
        ".wrap {width:960px;margin:20px auto;text-align:center}" + t8 + ".footer a {font-size:13px;color:#9a9a9a }" +
        t8 + "h1.banWarning {display:block;width:960px; height:146px; text-indent:-999999px}" + t8 +
        ".banWarning {width:960px; height:146px;/*text-indent:-999999px;*/border:none;}" + t8 +
        "h2  {color:#000;text-shadow: 0px 1px 1px #FFF;letter-spacing:-1px;margin:0px 25px;padding-top:0;"
        "font-size:34px;word-wrap: break-word;}" +
        t8 + "p.explain {text-shadow: 0px 1px 1px #FFF;margin:0px 25px;line-height: 22px;}" + t8 +
        "div.whattodo { display:block; background:#FFF; padding:25px; text-shadow: 0px 1px 1px #FFF;margin:25px;"
        "line-height: 30px;}" +
        t8 + "div.whattodo a{color:#0ab5ce; text-decoration:underline;}" + t8 + "strong {color:#000}" + t7;
    return std::string(
               "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
               "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">") +
           t5 + "<html xmlns=\"http://www.w3.org/1999/xhtml\">" + t5 + "<head runat=\"server\">" + t6 +
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />" + t6 +
           "<style type=\"text/css\">" + t7 + style + "</style>" + t5 + "</head>" + t5 + "<body>" + t5 + "<div>" + t6 +
           "<div class=\"top\">" + t7 + "<div class=\"header\"><img src=\"%1%\" alt=\"\" /></div>" + t6 + "</div>" +
           t6 + "<div class=\"maincontent\">" + t7 + "<div class=\"topshadow\"><p></p></div>" + t7 +
           "<div class=\"content\">" + t8 + "<div class=\"banWarning\"><img src=\"%2%\" banwarning=\"\" alt=\"\" />" +
           "</div>" + t8 + "<div>%3%</div>" + t7 + "</div>" + t7 + "<div class=\"bottomshadow\"></div>" + t6 +
           "</div>" + t6 + "<div class=\"footer\">" + t7 + "<div class=\"wrap\">" + MakerNotice + "<a href=\"" +
           MakerHomePage + "\" target=\"_blank\">" + MakerHomePageText + "</a></div>" + t6 + "</div>" + t5 + "</div>" +
           t5 + "</body>" + t5 + "</html>";
}

// The address as text of the page: the request's own bytes, with what would mark up XHTML escaped.
std::string EscapedAddress(const std::wstring& address) {
    const std::string narrow = StringHelper::ToNarrow(address);
    std::string escaped;
    escaped.reserve(narrow.size());
    for (const char c : narrow) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Every format error is raised, so a page with a missing or extra placeholder is never sent.
boost::format Format(const std::string& text) {
    boost::format format(text, std::locale::classic());
    format.exceptions(boost::io::all_error_bits);
    return format;
}

}  // namespace

BlockPage::BlockPage() : template_(PageTemplate()) {}

void BlockPage::Prepare(std::int32_t locale) {
    locale_ = locale;
    // The body slot gets the text "%1%" as an argument, so the prepared page keeps exactly that one placeholder.
    // The year stays the one the page has always shown.
    prepared_ = (Format(template_) % Detail::HeaderBanner % Detail::WarningBanner % "%1%" % 2016).str();
}

std::string BlockPage::Render(const std::wstring& address) const {
    // Both the address and the body are arguments, never format text: a "%" in the address is copied as it is.
    const std::string body = (Format(Detail::BlockPageBody(locale_)) % EscapedAddress(address)).str();
    return (Format(prepared_) % body).str();
}

}  // namespace CorvaneWebProtection
