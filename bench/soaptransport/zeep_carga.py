#!/usr/bin/python3
"""The CargaIntegracao benchmark on Debian's python3-zeep: the record our
writer produced (every field assigned) is read once, then written COUNT times
into one document; then the document of COUNT records that transport_bench
wrote is read, so that both read the same bytes. zeep leaves out of what it
writes the nil elements and the records without content that it read.

  zeep_carga.py WSDL SAMPLE_XML DOCUMENT_XML COUNT
"""
import sys
import time

try:
    import zeep
    from lxml import etree
except ImportError:
    print('python3-zeep is not installed (Debian package python3-zeep): zeep figures skipped')
    sys.exit(0)

NS = 'http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga'

wsdl, sample, document, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
client = zeep.Client(wsdl)
carga_type = client.get_type('{%s}CargaIntegracao' % NS)
value = carga_type.parse_xmlelement(etree.parse(sample).getroot(), client.wsdl.types)

start, cpu = time.perf_counter(), time.process_time()
root = etree.Element('Cargas')
for _ in range(count):
    carga_type.render(etree.SubElement(root, etree.QName(NS, 'CargaIntegracao')), value)
data = etree.tostring(root)
written = len(data)
write_ms = (time.perf_counter() - start) * 1000
write_cpu = (time.process_time() - cpu) * 1000

elements = sum(1 for _ in root[0].iter())
del root, data
with open(document, 'rb') as f:
    ours = f.read()

start, cpu = time.perf_counter(), time.process_time()
read = [carga_type.parse_xmlelement(child, client.wsdl.types) for child in etree.fromstring(ours)]
read_ms = (time.perf_counter() - start) * 1000
read_cpu = (time.process_time() - cpu) * 1000
assert len(read) == count
print('zeep CargaIntegracao x %d (%.1f MB, %d elements each)  write %8.1f ms   read %8.1f ms   total %8.1f ms'
      '   (processor: write %.1f, read %.1f, total %.1f ms)' %
      (count, written / 1e6, elements, write_ms, read_ms, write_ms + read_ms, write_cpu, read_cpu, write_cpu + read_cpu))
