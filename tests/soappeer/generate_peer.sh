#!/bin/sh
# Generates the gSOAP peer's code from the WSDL our tool writes:
#   generate_peer.sh VEN111_SERVICES TYPEMAP OUTPUT_DIR
# wsdl2h reads both documents into one header (they share the service
# namespace); soapcpp2 makes the service and proxy classes of it.
set -eu
tool=$1 typemap=$2 out=$3
mkdir -p "$out"
cd "$out"
"$tool" --wsdl ICargas --endpoint http://127.0.0.1/ICargas >ICargas.wsdl
"$tool" --wsdl ICTe --endpoint http://127.0.0.1/ICTe >ICTe.wsdl
wsdl2h -t "$typemap" -o peer.h ICargas.wsdl ICTe.wsdl >wsdl2h.log 2>&1 || { cat wsdl2h.log; exit 1; }
soapcpp2 -j -x -L -I/usr/share/gsoap/import peer.h >soapcpp2.log 2>&1 || { cat soapcpp2.log; exit 1; }
