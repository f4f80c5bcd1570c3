#pragma once
// The data-disc burner's settings: "tessaly.ini" in the program folder, section "settings".
#include "platform/mfc/afx.h"

class CTessalySettings
{
public:
    virtual ~CTessalySettings() = default;

    void Load();
    void Save();
    // The settings file beside the program.
    static CString FilePath();

    int m_bBurnProof = 1;
    int m_bCacheImageFile = 1;
    int m_bLongName = 1;
    int m_bCloseDisk = 1;
    // 0 none, 1 "devior.smf", 2 "x-plus.smf", 3 "kromo.smf"; any other value loads no skin.
    int m_nSkin = 1;
};

// Created by the application's start-up, deleted at its exit.
extern CTessalySettings* g_pSettings;
