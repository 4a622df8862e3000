#pragma once

#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktop/Shell/Translation.h"

#include "MarkupFrame/IGuiLoop.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <string>

namespace CorvaneDesktop {
namespace Presenter {

// Where the shared box goes among the light boxes already open: behind them (the main window's request order), or
// in front, for what tells the outcome of an action taken in the open one.
enum class BoxPlace { Behind, InFront };

// Asks the shared message box: the action type, the title and the text, then for a question (any type but None)
// "Yes" on the left and the right button's text ("No" unless given) on the right, for a plain message (None) the
// middle button's text ("OK" unless given: the one button of a message acknowledges it) in the middle; then the
// main window shows the box at that place.
// Nothing happens unless both pages are alive.
void AskMessageBox(const boost::weak_ptr<View::IMessageBox>& messageBox,
                   const boost::weak_ptr<View::IApplication>& application, View::IMessageBox::ActionType::Enum type,
                   const std::wstring& title, const std::wstring& text, const char* rightButton = "No",
                   const char* middleButton = "OK", BoxPlace place = BoxPlace::Behind);

// Runs an answer's step once the question box has closed (the box closes itself after its button's signal), so that
// a refusal the step tells in the same box is not closed with the question. Without a loop it runs at once.
void AfterQuestionCloses(const boost::intrusive_ptr<MarkupFrame::IGuiLoop>& loop, const boost::function<void()>& step);

}  // namespace Presenter
}  // namespace CorvaneDesktop
