/*
 * Turns a back press into a single click or, failing that, the fallback.
 */
#include "util/back_press.h"

#include "platform/button.h"
#include "platform/input.h"
#include "util/trace.h"

void BackPress::Update() {
  if (Input::BackPressed()) Press();
}

void BackPress::Press() {
  if (Trace::On()) Trace::Event("back");
  for (Button* control : controls) {
    if (control && control->IsReachable()) {
      control->Click();
      // Stopping here keeps one press from also triggering controls further down.
      return;
    }
  }
  if (fallback) fallback();
}
