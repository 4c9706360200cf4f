# SPDX-License-Identifier: GPL-3.0-or-later
# Adds to the interface that qdbuscpp2xml wrote from app/ControlService.h the methods whose
# answer is a structure, which it leaves out: IN is its file, OUT the interface installed and
# read by the proxy's writer.
file(READ ${IN} xml)
set(methods [=[    <method name="ListAlarms">
      <arg type="a(sxsbas)" direction="out"/>
      <annotation name="org.qtproject.QtDBus.QtTypeName.Out0" value="AlarmInfoList"/>
    </method>
]=])
string(FIND "${xml}" "</interface>" at)
if(at LESS 0)
  message(FATAL_ERROR "${IN} holds no interface")
endif()
string(SUBSTRING "${xml}" 0 ${at} head)
string(REGEX REPLACE " +$" "" head "${head}")
string(SUBSTRING "${xml}" ${at} -1 tail)
file(WRITE ${OUT} "${head}${methods}  ${tail}")
