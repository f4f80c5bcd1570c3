/*
 * Dialog and control ids for the tests: the main window's and a separate set for each Erase dialog
 * variant.
 */
#pragma once
// The data-disc burner's ids
#define IDD_WRITER_MAIN 102
#define IDC_WRITER 1021
#define IDD_ERASE_DATA 137
#define IDC_QUICK_DATA 1041
#define IDC_CANCEL_DATA 1042
#define IDC_ERASE_DATA 1043
#define IDC_STATUS_DATA 1058
// The audio-CD burner's
#define IDD_ERASE_AUDIO 145
#define IDC_QUICK_AUDIO 1027
#define IDC_CANCEL_AUDIO 1028
#define IDC_ERASE_AUDIO 1029
#define IDC_STATUS_AUDIO 1030
