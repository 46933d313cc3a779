#pragma once

// Gives a test the service utility's settings store on a fresh user profile: the
// organisation and application names the program sets at start-up, in the test's own
// configuration folder (testenv), emptied when the sandbox is made and when it goes.
class SettingsSandbox
{
public:
    SettingsSandbox();
    ~SettingsSandbox();
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

    static void clear();
};
