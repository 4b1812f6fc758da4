/* Globals of the power controller that the PC program reads and writes.
   Powers are in units of 10 W (0.01 kW), voltages in 0.1 V. Each unit
   defines the globals of its area; settings pages and statistics add theirs
   to the same units. */
#ifndef TESK_H
#define TESK_H

#include "types.h"

/* ---- system.c: identity, counters and store requests ---- */
struct TDevice {
  uint32 lDKVersion;    /* interface version of the variables below */
  char acFWVersion[16]; /* firmware type and version text */
  uint32 lSerialNumber;
};

struct TEEPROM {
  uint8 bDisableReg : 1;  /* stop regulating while the PC writes settings */
  uint8 bWriteConfig : 1; /* store the settings and regulate again */
};

extern struct TDevice sDevice;
extern uint32 lFRC; /* free-running counter, one step a second */
extern struct TEEPROM sEEPROM;
extern uint8 bReset; /* reset after storing the settings when not 0 */

/* ---- meas.c: measurement and status ---- */
struct TPhase {
  int32 lPower;  /* signed: negative while the phase feeds the grid */
  int32 lEnergy; /* counted today, 0.01 kWh */
};

struct TMeas {
  int32 lPowerSum; /* sum of the three phases */
  int16 iV1;       /* DC source voltage */
};

struct TStatusFlags {
  uint32 bErrImpulsesL1 : 1;
  uint32 bErrDC_Overload : 1;
  uint32 bErrWeavio : 1;
  uint32 bInfLowTarif : 1;
  uint32 bInfDuomix : 1;
  uint32 bInfTestActive : 1;
  uint32 bInfIsDST : 1;
};

#define IN_CHECK_SAMPLES 60
struct TInCheck {
  uint16 awCSamples[IN_CHECK_SAMPLES]; /* last samples of a measuring input */
};

#define PHASES 3
#define INPUTS 4
/* The three phases, then input 3 (FB). */
extern struct TPhase sPhase[PHASES + 1];
extern struct TMeas sMeas;
extern struct TStatusFlags sFlags;
extern struct TInCheck sInCheck[INPUTS];

/* ---- clock.c: device clock, time settings and sun ---- */
struct TClock {
  uint8 bSec;
  uint8 bMin;
  uint8 bHour;
  uint8 bDay;
  uint8 bMonth;
  uint8 bDayOfWeek; /* 0 Monday .. 6 Sunday */
  uint16 wYear;
};

struct TTimeSettings {
  uint8 bUseDST;
  uint8 bIsDST;
  uint8 bSync; /* take the clock from sClockSet when written */
  uint8 bZone; /* index of the time zone */
};

struct TSun {
  uint8 bRiseHour;
  uint8 bRiseMin;
  int16 iLatitude;  /* degrees, negative south */
  int16 iLongitude; /* degrees, negative west */
};

extern struct TClock sClock;
extern struct TClock sClockSet;
extern struct TTimeSettings sTime;
extern struct TSun sSun;

/* ---- config.c: regulation and surplus (DX) settings ---- */
struct TControl {
  int32 lPowerOffset;
  uint16 wTestTimeLimit; /* minutes */
  uint8 bRegMode;        /* 0 each phase, 1 sum of the phases */
  uint8 bPWMFreq;        /* index of the output frequency */
  uint8 bTestNonBlocking;
  char acDescription[16];
};

struct TDX {
  uint32 lDelayTime; /* seconds */
  int32 lProductionLimit;
  uint32 lTimeDX_Production; /* seconds of production counted */
  uint8 bResetType;          /* 0 at sunrise, 1 at a fixed time */
  uint8 bResetHour;
  uint8 bResetMin;
};

extern struct TControl sCtrl;
extern struct TDX sDX;

/* ---- errlog.c: error log ---- */
#define ERROR_LOG_ENTRIES 20
extern TPackedDate alErrDates[ERROR_LOG_ENTRIES];
extern uint8 abErrCodes[ERROR_LOG_ENTRIES];
extern uint8 bClearErrLog; /* empty the log when not 0 */

/* ---- stat.c: statistics ---- */
#define STAT_KINDS 3 /* consumption, surplus, production */
#define STAT_TARIFFS 2
/* Measuring input counted per phase, kind and tariff; 0 none. */
extern uint8 abStatAssign[PHASES][STAT_KINDS][STAT_TARIFFS];

/* Energies in 0.01 kWh; the running day counts 3600 times finer. */
struct TStatEnergies {
  int32 lSurplus;
  int32 lConsHT; /* consumption at high tariff */
  int32 lConsLT; /* consumption at low tariff */
  int32 lProd;
};

#define STAT_OUTPUTS 12
#define STAT_INPUTS 1 /* the FB input */
struct TStatDay {
  struct TStatEnergies asPhases[PHASES];
  struct TStatEnergies sTotal;
  int32 alOutEnergy[STAT_OUTPUTS];
  int32 alInEnergy[STAT_INPUTS];
};

struct TChartConfig {
  uint8 yIndex;   /* source of the series, 0 none */
  uint8 yDivisor; /* the source's values are divided by 10^yDivisor */
};

#define STAT_DAYS 7
#define STAT_MONTH_DAYS 31
#define STAT_MONTHS 12
#define CHART_SERIES 7
#define CHART_VALUES 146
struct TChartData {
  int16 awVal[CHART_VALUES]; /* ring of samples, newest at wChartDataPtrCopy */
};

struct TStat {
  struct TStatDay sDay;                         /* the running day */
  struct TStatDay asDay[STAT_DAYS];             /* 0 yesterday .. 6 a week ago */
  struct TStatEnergies asMDay[STAT_MONTH_DAYS]; /* sums, 0 yesterday */
  struct TStatEnergies asMonth[STAT_MONTHS];    /* sums, 0 the month before */
  uint32 sDayDateStamp;                         /* the running day: year << 16 | month << 8 | day */
  uint32 sChartTimeStamp;                       /* newest sample: h | min << 8 | s << 16 */
  int32 lChartPeriod;                           /* index of the ring's sample period */
  struct TChartConfig asChartConfig[CHART_SERIES];
  uint16 wChartDataPtrCopy;
  struct TChartData asChartData[CHART_SERIES];
};

struct TStatCtrl {
  uint8 bReset : 1; /* erase the statistics */
  uint8 bWrite : 1; /* store the statistics the PC wrote */
};

extern struct TStat sStat;
extern struct TStatCtrl sStatCtrl;
extern uint8 yStatChartModified; /* the PC changed the chart's configuration */

/* ---- weavio.c: external network ---- */
extern uint8 bNetPresent; /* 0 none, 1 gateway, 2 router */

#define EXT_STATIONS 6
#define EXT_MAPS 6
#define EXT_STATION_MAPS 48
#define EXT_OUTPUTS 12 /* one per output; slots 6 .. 11 are outputs 7 to 12 */

/* The device stores its enumerations in one byte. */
enum __attribute__((packed)) EExtMode { EXT_MODE_OFF, EXT_MODE_AP, EXT_MODE_STA };
enum __attribute__((packed)) EStationType {
  STATION_UNUSED,
  STATION_ETHERNET,
  STATION_WIRELESS,
  STATION_AP
};
enum __attribute__((packed)) EDeviceType {
  DEVICE_NONE,
  DEVICE_MEMORY,
  DEVICE_OUTPUT,
  DEVICE_INPUT,
  DEVICE_TEMPERATURE,
  DEVICE_POWER
};
enum __attribute__((packed)) ENewStationResponse {
  NEW_STATION_WAITING,
  NEW_STATION_ADDED,
  NEW_STATION_IGNORED
};

union UIpAddr {
  uint32 lAddr;
  uint8 abByte[4];
};

struct TExt {
  enum EExtMode eMode;        /* as running */
  enum EExtMode eNewMode;     /* as requested; taken at the next store */
  uint8 bIncompatibleStation; /* 0 or the station number 1 .. 6 */
  /* A station asking to join, until the PC answers. */
  enum EStationType eNewStationType;
  uint8 abNewStationMAC[8];
  char acNewStationName[16];
  char acNewStationConfigName[16];
  uint32 lNewStationSN;
  char acNewStationVersion[16];
  union UIpAddr uNewStationIP;
  enum ENewStationResponse eNewStationResponse;
  uint8 bIgnoredStationCount;
  uint8 bIgnoredStationReset; /* forget the ignored stations when not 0 */
};

struct TStation {
  enum EStationType eType;
  uint8 abMAC[8];
  char acLabel[16];
  char acConfigName[16];
  uint32 lSN;
  union UIpAddr uIp;
  uint8 bLQIPercent;
  int32 lStatSentCount;
  int32 lPing;              /* ms */
  int32 lAliveTimer;        /* above 9 while the station answers */
  int32 lParamsChangeTimer; /* above 0 after the station changed its settings */
};

/* One mapping: a station's device to a point of the controller. */
struct TMap {
  uint8 bStation; /* 1 .. 6, 0 none */
  enum EDeviceType eDeviceType;
  uint8 bSrc;  /* n-th device of that type on the station, 0 none */
  uint8 bDest; /* destination number, 0 none */
  char acSrcName[6];
};

/* A device a station reports. */
struct TStationMap {
  uint8 bStation;
  enum EDeviceType eDeviceType;
  char acName[6];
};

/* A remote output as sent to its station. */
struct TExtOut {
  char acDesc[16];
  int32 lValueToSend; /* per mille */
  uint8 yFail;        /* 0 while the external device works */
  int32 lPing;        /* ms */
};

struct TExtCtrl {
  uint32 bEEWrite : 1; /* store the network settings when set */
  uint32 bReserved : 31;
};

extern struct TExt sExt;
extern struct TStation asStation[EXT_STATIONS];
extern struct TMap asMap[EXT_MAPS];
extern struct TStationMap asStationMap[EXT_STATION_MAPS];
extern struct TExtOut asExtOut[EXT_OUTPUTS];
extern struct TExtCtrl sExtCtrl;

/* ---- inputs.c: measuring input settings ---- */
struct TInputCfg {
  uint8 yPhase;      /* 0 L1, 1 L2, 2 L3 */
  uint8 yCurrentDir; /* 0 normal, 1 reversed */
  uint8 yFunc;       /* 0 power, 1 S0 pulses, 2 NTC, 3 PT1000, 4 binary */
  int32 lPulsesPerKWH;
  int32 lEnergyOffset; /* 0.01 kWh */
  int64 llPulses;      /* pulses counted; the PC writes 0 to reset */
  uint16 wIMul;        /* external current transformer ratio */
  uint16 wIDiv;
};

extern struct TInputCfg asInputCfg[INPUTS];

/* ---- outputs.c: output settings, state and time schedules ---- */
#define OUTPUTS 12
#define TIME_SCHEDULES 2

struct TOutputCfg {
  uint8 yType; /* output hardware kind, reported by the device */
  uint8 yFunc;
  uint8 yFuncReceived; /* function the device runs when it differs */
  char aDesc[8];       /* output name */
  uint8 yPrio;
  uint8 yPhase;
  int32 lPower; /* 0.01 kW */
  int32 lSSRMinPower;
  int32 lSSRMaxPower;
  int32 lSSRRegI;
  uint8 yPWMMinLevel; /* % */
  uint8 yPWMMaxLevel;
  uint8 yMeasInput;
  int32 lEnergyLimit; /* 0.01 kWh */
  int32 lRelayTimeOn; /* s */
  int32 lRelay_TO;    /* s left */
  int32 lRelayTimeOff;
  int32 lRelay_TF;
  uint8 yDXFullPower;
  uint8 yTest;    /* 1 starts, 0 stops the output test */
  int32 lTest_TO; /* -s left of a running test, -1 without a limit */
  uint8 yPrioCount;
  uint8 yDuplicateTo;
  uint8 yInverted;
  uint8 y3fMode;
  uint8 yTimSchCount;
};

struct TOutputState {
  int32 lActPower;  /* 0.01 kW */
  int32 lActEnergy; /* 0.01 kWs */
  uint8 yMeasured;  /* measuring input, 0 assumed */
  uint8 yActive;
  uint8 yDX;
  uint8 yEnforced;
  uint8 yRestricted;
  uint8 yExternal;
};

struct TTimeSch {
  uint16 wOnTime; /* minutes of the day */
  uint16 wOffTime;
  uint16 wFlags;      /* mode, low tariff, energy, weekdays */
  uint16 wPower;      /* % */
  int32 lEnergyLimit; /* 0.01 kWh */
};

extern struct TOutputCfg asOutputCfg[OUTPUTS];
extern struct TOutputState asOutputState[OUTPUTS];
extern struct TTimeSch asTimeSch[OUTPUTS][TIME_SCHEDULES];

#endif
