"""HTTPS server on 127.0.0.1 for the updater's tests: serves the files of a folder; a path under
/tronque/ announces the whole file but sends half of it, then closes. Prints its port, then serves
until its standard input closes."""
import http.server
import os
import ssl
import sys
import threading

dossier, certificat, cle = sys.argv[1:4]


class Gestionnaire(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        tronque = self.path.startswith('/tronque/')
        nom = self.path[len('/tronque/'):] if tronque else self.path.lstrip('/')
        chemin = os.path.join(dossier, os.path.basename(nom))
        if not os.path.isfile(chemin):
            self.send_error(404)
            return
        with open(chemin, 'rb') as f:
            corps = f.read()
        self.send_response(200)
        self.send_header('Content-Length', str(len(corps)))
        self.end_headers()
        self.wfile.write(corps[: len(corps) // 2] if tronque else corps)
        if tronque:
            self.close_connection = True

    def log_message(self, *args):
        pass


serveur = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Gestionnaire)
contexte = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
contexte.load_cert_chain(certificat, cle)
serveur.socket = contexte.wrap_socket(serveur.socket, server_side=True)
threading.Thread(target=serveur.serve_forever, daemon=True).start()
print(serveur.server_address[1], flush=True)
sys.stdin.read()
serveur.shutdown()
