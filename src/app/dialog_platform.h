// What the main dialog's logic needs of the platform: a few control operations,
// the message box, the open-file chooser and two folder operations. src/win32
// implements it with the real calls; tests put a fake in its place.
#pragma once

#include <functional>

// The open-file chooser as the dialog asks for it.
struct file_chooser_request {
    const char* title;             // caption of the chooser
    const char* filter_name;       // description of the one filter
    const char* filter_patterns;   // its patterns, ';'-separated
    bool file_must_exist;          // only an existing file can be chosen
};

struct dialog_platform {
    virtual ~dialog_platform() = default;

    // Enables or disables control id; a disabled control sends no commands and takes no input.
    virtual void enable_control(int id, bool enabled) = 0;
    // Replaces the text of control id.
    virtual void set_control_text(int id, const char* text) = 0;
    // Copies at most capacity - 1 characters of control id's text and a zero into
    // text (capacity >= 1); an unknown control gives an empty text.
    virtual void get_control_text(int id, char* text, int capacity) = 0;
    // A modal box owned by the dialog, one OK button, no icon; returns when closed.
    virtual void message_box(const char* text, const char* caption) = 0;
    // A modal box owned by the dialog with Yes and No (No the default, so a
    // stray Enter changes nothing); true only when the user answered Yes.
    virtual bool ask_yes_no(const char* text, const char* caption) = 0;
    // Shows the chooser owned by the dialog, starting with an empty name. True
    // with the chosen file's full path (at most capacity - 1 characters) in
    // path; false when the user cancelled. May change the current directory.
    virtual bool choose_file(const file_chooser_request& request, char* path, int capacity) = 0;
    // Makes path the current directory; false when it could not.
    virtual bool set_current_directory(const char* path) = 0;
    // True when path names an existing folder (a file of that name gives false).
    virtual bool folder_exists(const char* path) = 0;
    // Ends the dialog; its runner returns result.
    virtual void end_dialog(int result) = 0;
    // Runs a long job and returns its result. A platform may keep its window
    // painting meanwhile and show that it is busy; it takes no input then.
    virtual int run_job(const std::function<int()>& job) { return job(); }
};
