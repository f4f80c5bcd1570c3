// Resource ids of Cantrel, the audio-CD burner.
#pragma once

// Dialogs
#define IDD_ABOUTBOX 100
#define IDD_CANTREL_DIALOG 102
#define IDD_ERASE 145

// Strings
#define IDS_ABOUTBOX 101

// Icons and bitmaps
#define IDR_MAINFRAME 128
#define IDI_MOVE_DOWN 131
#define IDI_MOVE_UP 132
#define IDI_ADD 133
#define IDI_REMOVE 134
#define IDI_PLAY 135
#define IDI_BURN 137
#define IDI_ERASE 138
#define IDI_HELP 140
#define IDI_STOP 141
#define IDI_SKIN 147
#define IDI_ABOUT 149
#define IDB_ABOUT_BACKGROUND 152

// Menus
#define IDR_LIST_MENU 130
// Win32 looks resources up by type and id together, so menu ids may lie among the icon ids, as 146
// does between 141 and 147.
#define IDR_SKIN_MENU 146
#define IDR_HELP_MENU 151

// Controls of the main dialog
#define IDC_ADD_MUSIC 1001
#define IDC_BURN 1002
#define IDC_ERASE 1003
#define IDC_REMOVE 1004
#define IDC_HELP_MENU 1006
#define IDC_TRACK_LIST 1007
#define IDC_MOVE_DOWN 1008
#define IDC_MOVE_UP 1009
#define IDC_DRIVE 1011
#define IDC_SPEED 1012
#define IDC_SKIN_MENU 1013
#define IDC_ABOUT 1014
#define IDC_CDWRITER 1020
#define IDC_PROGRESS 1021
#define IDC_PLAY 1022
#define IDC_STATUS 1023
#define IDC_PLAYER 1024
#define IDC_BURN_PROOF 1025
#define IDC_CACHE_FILE 1026
#define IDC_TIME_RULER 1030

// Controls of the Erase dialog
#define IDC_QUICK_ERASE 1027
#define IDC_ERASE_CANCEL 1028
#define IDC_ERASE_START 1029
// Same number as IDC_TIME_RULER. Control ids need to be unique only within one dialog, and these
// two belong to different ones, so code handling 1030 has to know which dialog it is in.
#define IDC_ERASE_STATUS 1030

// Controls of the About box
#define IDC_ABOUT_VERSION 1033
#define IDC_ABOUT_HOME 1034
#define IDC_ABOUT_SUPPORT 1036
#define IDC_ABOUT_TEXT 1037
#define IDC_ABOUT_CREDIT 1038

// Commands
#define ID_ADD_MUSIC 32771
// Command ids start above 32768, clear of the control ids near 1000, because WM_COMMAND carries
// both in the same 16-bit word. New ones have to stay below 65536.
#define ID_DELETE_TRACK 32772
#define ID_MOVE_UP 32773
#define ID_MOVE_DOWN 32774
#define ID_PLAY 32775
#define ID_SKIN_NONE 32776
#define ID_SKIN_DENVIOR 32777
#define ID_SKIN_XPLUS 32778
#define ID_SKIN_KORMO 32779
#define ID_NOTHING_1 32780
#define ID_HELP_CONTENT 32781
#define ID_REPORT_BUGS 32783
#define ID_NOTHING_2 32785
