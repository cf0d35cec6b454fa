#pragma once

// Sends what the process writes to standard error to /dev/null for as long as
// it lives, then puts standard error back. For library calls that print
// diagnostics the player cannot act on (the sound library's probing of
// devices that are not there). Everything any thread writes to standard
// error meanwhile is lost, so keep the span short.
class StandardErrorSilence {
public:
    StandardErrorSilence();
    ~StandardErrorSilence();
    StandardErrorSilence(const StandardErrorSilence&) = delete;
    StandardErrorSilence& operator=(const StandardErrorSilence&) = delete;

private:
    int savedDescriptor;
};
