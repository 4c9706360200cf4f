// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/* The exit statuses of tavrel-wake-alarm, shared by the helper (plain C) and the program that
 * starts it. */

/* The due time came: the machine is awake at the end point. */
#define WAKE_ALARM_DUE 0
/* Told to stop: stdin was closed, or SIGTERM, SIGINT or SIGHUP arrived (also the parent-death
 * signal). */
#define WAKE_ALARM_STOPPED 1
/* Wrong arguments. */
#define WAKE_ALARM_USAGE 2
/* The due time or the parent is not a plain decimal number. */
#define WAKE_ALARM_NOT_A_NUMBER 3
/* The due time is beyond what the kernel's clocks hold. */
#define WAKE_ALARM_OVERFLOW 4
/* The due time is not after the present moment. */
#define WAKE_ALARM_PAST 5
/* The helper lacks the file capability cap_wake_alarm. */
#define WAKE_ALARM_NO_PERMISSION 6
/* The kernel has no alarm clock (no real-time clock that can wake the machine). */
#define WAKE_ALARM_UNSUPPORTED 7
/* The process named as the parent is not the helper's parent (it has ended already). */
#define WAKE_ALARM_ORPHAN 8
/* Any other system failure. */
#define WAKE_ALARM_FAILED 9

/* The line the helper writes on stdout once the alarm is armed. */
#define WAKE_ALARM_ARMED_LINE "armed\n"

/* The latest due time accepted, in seconds since the epoch: the kernel keeps times as signed
 * 64-bit nanoseconds. */
#define WAKE_ALARM_MAX_SECONDS 9223372035LL
