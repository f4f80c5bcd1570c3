/*
 * Ids of the test dialog and its writer control item.
 */
#pragma once
#define IDD_WRITER_HOST 100
#define IDC_WRITER 1021
